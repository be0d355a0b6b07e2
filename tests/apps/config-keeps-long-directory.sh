#!/usr/bin/env bash
# The analysis program on a virtual X display, driven by real clicks, keys and
# the clipboard: a data directory of 74 characters written in morva.ini,
# longer than a text cell's 40, shows whole in the configuration dialog (the
# cell's text copied with Ctrl+C is all of it), a letter typed at its end does
# not go in (the status panel says why: its picture is kept, the text checked
# offscreen), and Ok and File > Exit write it back as it was. An editor
# command stored in Windows-1252 (as a settings file brought over from
# Windows holds it) whose UTF-8 form is longer than a cell's room loses only
# the letter a BackSpace at its end takes: it is written back whole, in
# Windows-1252.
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
# "E", 150 times u-umlaut in Windows-1252 (300 bytes in UTF-8), and 80 x.
stored_editor() {
  printf 'E'
  printf '\xfc%.0s' $(seq 150)
  printf 'x%.0s' $(seq "$1")
}
{
  printf '[Config]\r\nDefaultDir=%s\r\nEditor=' "$directory"
  stored_editor 80
  printf '\r\n'
} >"$XDG_CONFIG_HOME/morva/morva.ini"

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
# The editor, the sixth row: one BackSpace at its end; then Ok.
click_at "$dialog" 300 221
settle
xdotool key End BackSpace
settle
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
stored_editor 79 >"$work/editor-expected"
tr -d '\r' <"$XDG_CONFIG_HOME/morva/morva.ini" | LC_ALL=C sed -n 's/^Editor=//p' | LC_ALL=C tr -d '\n' >"$work/editor-written"
cmp -s "$work/editor-expected" "$work/editor-written" ||
  fail "the editor written is '$(iconv -f WINDOWS-1252 -t UTF-8 "$work/editor-written")', not E, 150 u-umlauts and 79 x in Windows-1252"
echo "the data directory of ${#directory} characters showed whole and was written back as it was"
echo "the Windows-1252 editor command lost only the letter BackSpace took, and kept its encoding"
