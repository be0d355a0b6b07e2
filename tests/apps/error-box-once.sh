#!/usr/bin/env bash
# The analysis program on a virtual X display, driven by real key presses and
# clicks: an out-of-range value typed into SAHN's dialog and Tab bring up one
# error box; Enter closes it, no other box follows, and the dialog has the
# keyboard again. Usage: error-box-once.sh PATH-TO-MORVAPC
# Exits 77 (skipped) when the virtual display or xdotool is not installed.
set -euo pipefail

program=$(realpath "$1")
source "$(dirname "$0")/on-display.sh"
source "$(dirname "$0")/display-waits.sh"
# The main window opens on its Clustering page, where SAHN's button is.
printf '[MainWindow]\r\nPage=2\r\n' >"$XDG_CONFIG_HOME/morva/morva.ini"

start "$program"

main=$(window_of '^Morvapc$')
click_at "$main" 200 202
dialog=$(window_of '^SAHN$')
wait_until has_keyboard "$dialog" || fail "SAHN's dialog did not get the keyboard"
settle
# "Maximum no. tied trees", the fifth row's argument: 0 is below its range.
xdotool mousemove --window "$dialog" 292 178 click 1
settle
xdotool type 0
xdotool key Tab
one_error_box_answered "$dialog"
echo "one error box came and went"
