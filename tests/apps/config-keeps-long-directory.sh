#!/usr/bin/env bash
# The analysis program on a virtual X display, driven by real clicks, keys and
# the clipboard: a data directory of 74 characters written in morva.ini,
# longer than a text cell's 40, shows whole in the configuration dialog (the
# cell's text copied with Ctrl+C is all of it), a letter typed at its end does
# not go in (the status panel says why: its picture is kept, the text checked
# offscreen), and Ok and File > Exit write it back as it was.
# Usage: config-keeps-long-directory.sh MORVAPC SCREEN-PICTURE PICTURES-FOLDER
# Exits 77 (skipped) when the virtual display, xdotool or xclip is not installed.
set -euo pipefail

program=$(realpath "$1")
picture_tool=$(realpath "$2")
pictures=$(realpath -m "$3")
tools=xclip
source "$(dirname "$0")/on-display.sh"
source "$(dirname "$0")/display-waits.sh"

# A folder whose name, with the separator that ends it, is 74 characters long.
directory="$work/a_rather_long_folder_name"
while [ ${#directory} -lt 73 ]; do directory="${directory}_"; done
directory="$directory/"
[ ${#directory} -eq 74 ] || fail "the folder's name is ${#directory} characters long"
mkdir -p "$directory"
printf '[Config]\r\nDefaultDir=%s\r\n' "$directory" >"$XDG_CONFIG_HOME/morva/morva.ini"

start "$program"
pid=${started[-1]}
main=$(window_of '^Morvapc$')
wait_until has_keyboard "$main" || fail "the main window did not get the keyboard"
# Options > Configuration...
xdotool mousemove --window "$main" 60 9 click 1
settle
xdotool key Down Return
dialog=$(window_of '^Config$')
wait_until has_keyboard "$dialog" || fail "the configuration dialog did not get the keyboard"

# The data directory, the fourth row's argument: its whole text to the clipboard.
click_at "$dialog" 300 153
settle
xdotool key End shift+Home ctrl+c
copied() { [ "$(xclip -selection clipboard -o 2>/dev/null)" = "$directory" ]; }
wait_until copied ||
  fail "the cell holds '$(xclip -selection clipboard -o 2>/dev/null)', not the directory of 74 characters"
# A letter typed at its end finds the cell full.
xdotool key End
xdotool type x
steady "$dialog" "$pictures/config-long-directory-full.png"
# The editor, the sixth row, entered and left too; then Ok.
click_at "$dialog" 300 221
read -r _ height < <(size_of "$dialog")
click_at "$dialog" 50 $((height - 57))
wait_until found '^Report listing$' || fail "Ok did not run the configuration"

# File > Exit writes the settings.
xdotool windowfocus "$main"
wait_until has_keyboard "$main" || fail "the main window did not get the keyboard back"
open_menu alt+f
xdotool key x
wait_until ended "$pid" || fail "the analysis program did not end"
written=$(tr -d '\r' <"$XDG_CONFIG_HOME/morva/morva.ini" | sed -n 's/^DefaultDir=//p')
[ "$written" = "$directory" ] || fail "the data directory written is '$written', not '$directory'"
echo "the data directory of ${#directory} characters showed whole and was written back as it was"
