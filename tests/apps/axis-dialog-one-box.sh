#!/usr/bin/env bash
# The analysis program on a virtual X display, driven by real clicks and keys:
# MXPLOT's plot window, its options (a double click on the plot) and their
# X-axis dialog; "x1" typed in Min and Tab bring one error box (its text,
# "Invalid value for axis minimum.", is checked offscreen). Enter closes it and
# no other box follows; the dialog stays. Then "x1" typed in Min again and OK
# pressed by Return, by the keypad's Enter and by Alt+O: each brings one box,
# and the dialog stays with the keyboard.
# Usage: axis-dialog-one-box.sh MORVAPC EXAMPLES
# Exits 77 (skipped) when the virtual display or xdotool is not installed.
set -euo pipefail

program=$(realpath "$1")
examples=$(realpath "$2")
source "$(dirname "$0")/on-display.sh"
source "$(dirname "$0")/display-waits.sh"

cp "$examples/usarrests.qmx" "$work/usarrests.qmx"
# The main window opens on its Graphics page, where MXPLOT's button is second.
printf '[Config]\r\nDefaultDir=%s\r\n[MainWindow]\r\nPage=4\r\n' "$work" >"$XDG_CONFIG_HOME/morva/morva.ini"

open_matrix_plot_options "$work/usarrests.qmx"
# X-axis... in the Options group.
click_at "$options" 62 172
axis=$(window_of '^X Axis$')
wait_until has_keyboard "$axis" || fail "the X axis dialog did not get the keyboard"

# Min, in the Range group.
click_at "$axis" 331 236
settle
xdotool key Home shift+End
xdotool type x1
xdotool key Tab
one_error_box_answered "$axis"
[ -n "$(visible '^X Axis$')" ] || fail "the axis dialog closed"
echo "x1 in Min and Tab brought one error box, and the axis dialog stayed"

for key in Return KP_Enter alt+o; do
  click_at "$axis" 331 236
  settle
  xdotool key Home shift+End
  xdotool type x1
  xdotool key "$key"
  one_error_box_answered "$axis"
  [ -n "$(visible '^X Axis$')" ] || fail "the axis dialog closed after x1 and $key"
  echo "x1 in Min and $key brought one error box, and the axis dialog stayed"
done
