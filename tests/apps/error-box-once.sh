#!/usr/bin/env bash
# The analysis program on a virtual X display, driven by real key presses and
# clicks: an out-of-range value typed into SAHN's dialog and Tab bring up one
# error box; Enter closes it, no other box follows, and the dialog has the
# keyboard again. Usage: error-box-once.sh PATH-TO-MORVAPC
# Exits 77 (skipped) when the virtual display or xdotool is not installed.
set -euo pipefail

program=$(realpath "$1")
source "$(dirname "$0")/on-display.sh"
# The main window opens on its Clustering page, where SAHN's button is.
printf '[MainWindow]\r\nPage=2\r\n' >"$XDG_CONFIG_HOME/morva/morva.ini"

start "$program"

# The error boxes: windows titled with the program's name besides the main window.
boxes() { visible '^Morvapc$' | grep -vx "$main" | wc -l; }
no_box() { [ "$(boxes)" -eq 0 ]; }
a_box() { [ "$(boxes)" -ge 1 ]; }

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
wait_until a_box || fail "no error box came"
settle
[ "$(boxes)" -eq 1 ] || fail "$(boxes) error boxes came at once"
box=$(visible '^Morvapc$' | grep -vx "$main")
wait_until has_keyboard "$box" || fail "the error box did not get the keyboard"
xdotool key Return
wait_until no_box || fail "the error box stayed after Enter"
wait_until has_keyboard "$dialog" || fail "the dialog did not get the keyboard back"
settle
no_box || fail "an error box came back"
echo "one error box came and went"
