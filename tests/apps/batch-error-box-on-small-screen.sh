#!/usr/bin/env bash
# The analysis program on a small virtual screen, driven by real clicks and
# keys: a batch whose long command names a parameter no module knows (ZZ),
# loaded and run in the batch window, brings an error box that lies whole on
# the screen, its OK button included, and Enter closes it. (The box keeps the
# reason, "Parameter (ZZ) not recognized in:", between the two copies of the
# command: its text is checked offscreen; the picture is kept.)
# Usage: batch-error-box-on-small-screen.sh MORVAPC SCREEN-PICTURE WIDTHxHEIGHT PICTURES-FOLDER
# Exits 77 (skipped) when the virtual display or xdotool is not installed.
set -euo pipefail

program=$(realpath "$1")
picture_tool=$(realpath "$2")
screen=$3
pictures=$(realpath -m "$4")
export MORVA_SCREEN=${screen}x24
source "$(dirname "$0")/on-display.sh"
source "$(dirname "$0")/on-screen-helpers.sh"
screen_width=${screen%x*}
screen_height=${screen#*x}

command="*STAND"
for i in $(seq 1 20); do command="$command O=the_survey_of_the_year/site_number_$i/sites.qmx"; done
command="$command ZZ=1 D=NO"
printf '" a parameter no module knows\r\n%s\r\n' "$command" >"$work/run.qmb"
printf '[Config]\r\nDefaultDir=%s\r\n' "$work" >"$XDG_CONFIG_HOME/morva/morva.ini"

start "$program"
main=$(window_of '^Morvapc$')
wait_until has_keyboard "$main" || fail "the main window did not get the keyboard"
# The batch window from the main window's speed button; its Load button opens the file dialog.
click_at "$main" 88 38
batch=$(window_of '^Batch mode')
wait_until has_keyboard "$batch" || fail "the batch window did not get the keyboard"
click_at "$batch" 50 24
files=$(window_of '^Open Morvapc batch file$')
wait_until has_keyboard "$files" || fail "the file dialog did not get the keyboard"
take_file_name '^Open Morvapc batch file$' run.qmb
wait_until found '^Batch mode: ' || fail "the batch file was not loaded"

click_at "$batch" 50 100
wait_until error_box_shown || fail "no error box came"
box=$window
wait_until on_screen "$box" || fail "the error box lies off the $screen screen: $(geometry_of "$box")"
steady "$box" "$pictures/batch-error-box-$screen.png"
close_by_enter "$box"
echo "the batch window's error box lies on the $screen screen at $(geometry_of "$box"); picture in $pictures"
