#!/usr/bin/env bash
# The analysis program on a virtual 1280x1024 display, driven by real clicks
# and keys: STAND's run onto an output file that exists, whose name (pasted
# into the dialog) is 3,541 characters long, asks "File exists!" in a window
# that lies whole on the screen. Alt+O overwrites the file; on a second run,
# a click on the Append button appends to it. An error box naming a missing
# input file of a name as long lies whole on the screen too.
# Usage: overwrite-question-long-name.sh MORVAPC SCREEN-PICTURE EXAMPLES PICTURES-FOLDER
# Exits 77 (skipped) when the virtual display, xdotool or xclip is not installed.
set -euo pipefail

program=$(realpath "$1")
picture_tool=$(realpath "$2")
examples=$(realpath "$3")
pictures=$(realpath -m "$4")
tools=xclip
export MORVA_SCREEN=1280x1024x24
source "$(dirname "$0")/on-display.sh"
source "$(dirname "$0")/on-screen-helpers.sh"

# Folders of 200 wide letters each, nested until the name is 3,541 long: the
# whole name would take more lines than the screen holds.
long=$work
while [ $((${#long} + 200 + 8)) -le 3541 ]; do long="$long/$(printf 'W%.0s' {1..199})"; done
long="$long/$(printf 'M%.0s' $(seq $((3541 - ${#long} - 1 - 8))))"
mkdir -p "$long"
output="$long/out.qmx"
[ ${#output} -eq 3541 ] || fail "the name made is ${#output} characters long"
cp "$examples/usarrests.qmx" "$work/usarrests.qmx"
cp "$examples/usarrests.qmx" "$output"
printf '[Config]\r\nDefaultDir=%s\r\nOverWrite=?\r\n[MainWindow]\r\nPage=0\r\n' "$work" >"$XDG_CONFIG_HOME/morva/morva.ini"

# STAND, the fourth button of the General page.
open_dialog Stand 72 197
# The input file typed in the first row, the output file pasted into the third.
xdotool mousemove --window "$dialog" 300 51 click 1
xdotool type --delay 20 "$work/usarrests.qmx"
xdotool mousemove --window "$dialog" 300 119 click 1
printf '%s' "$output" >"$work/name.txt"
# The clipboard's owner serves the name until the script ends.
start xclip -quiet -selection clipboard -i "$work/name.txt"
pasted() { [ "$(xclip -selection clipboard -o 2>/dev/null)" = "$output" ]; }
wait_until pasted || fail "the name did not reach the clipboard"
xdotool key ctrl+v
xdotool key Tab

# ask: a click on Compute, and the question it brings; sets `question`.
ask() {
  local height
  read -r _ height < <(size_of "$dialog")
  xdotool windowraise "$dialog"
  click_at "$dialog" 50 $((height - 57))
  question=$(window_of '^File exists!$')
  wait_until on_screen "$question" || fail "the question lies off the screen: $(geometry_of "$question")"
  wait_until has_keyboard "$question" || fail "the question did not get the keyboard"
}
size_of_file() { stat -c %s "$output"; }

before=$(size_of_file)
ask
steady "$question" "$pictures/overwrite-question-long-name.png"
xdotool key alt+o
wait_until gone '^File exists!$' || fail "Alt+O did not answer the question"
overwritten() { ! cmp -s "$examples/usarrests.qmx" "$output"; }
wait_until overwritten || fail "Alt+O did not overwrite the file"
# The run has ended when the listing takes the keyboard.
run_ended() { found '^Report listing$' && has_keyboard "$window"; }
wait_until run_ended || fail "the run did not end"

# The Append button: the first of the row under the name, 10 pixels from the left.
after=$(size_of_file)
ask
read -r _ _ _ height < <(geometry_of "$question")
xdotool mousemove --window "$question" 60 $((height - 26)) click 1
wait_until gone '^File exists!$' || fail "a click on Append did not answer the question"
appended() { [ "$(size_of_file)" -gt "$after" ]; }
wait_until appended || fail "a click on Append did not append to the file"
# An error box that names a missing input file of a name as long lies on the screen too.
wait_until run_ended || fail "the second run did not end"
missing="$long/missing.qmx"
printf '%s' "$missing" >"$work/missing.txt"
start xclip -quiet -selection clipboard -i "$work/missing.txt"
pasted_missing() { [ "$(xclip -selection clipboard -o 2>/dev/null)" = "$missing" ]; }
wait_until pasted_missing || fail "the missing name did not reach the clipboard"
xdotool windowraise "$dialog"
# The click gives the dialog the keyboard, which the listing had.
click_at "$dialog" 300 51
wait_until has_keyboard "$dialog" || fail "the dialog did not get the keyboard back"
xdotool key End shift+Home ctrl+v Tab
read -r _ height < <(size_of "$dialog")
click_at "$dialog" 50 $((height - 57))
wait_until error_box_shown || fail "no error box named the missing file"
error_box=$window
wait_until on_screen "$error_box" || fail "the error box lies off the screen: $(geometry_of "$error_box")"
steady "$error_box" "$pictures/error-box-long-name.png"
close_by_enter "$error_box"

echo "the question for a name of ${#output} characters lies on the screen ($(geometry_of "$question")); Alt+O and a click answer it (file $before, then $after bytes, then $(size_of_file)); picture in $pictures"
