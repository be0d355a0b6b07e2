#!/usr/bin/env bash
# The analysis program on a virtual 1280x1024 display, driven by real clicks
# and keys: batches add 1, 9, 10 and 30 sections to the listing, shown all
# the while. After each the listing, pictured as the display shows it,
# draws its rows of tabs as a forced repaint (a resize and back) does.
# Usage: listing-sections.sh MORVAPC SCREEN-PICTURE EXAMPLES PICTURES-FOLDER
# Exits 77 (skipped) when the virtual display or xdotool is not installed.
set -euo pipefail

program=$(realpath "$1")
picture_tool=$(realpath "$2")
examples=$(realpath "$3")
pictures=$(realpath -m "$4")
export MORVA_SCREEN=1280x1024x24
source "$(dirname "$0")/on-display.sh"
source "$(dirname "$0")/on-screen-helpers.sh"

cp "$examples/usarrests.qmx" "$work/usarrests.qmx"
printf '[Config]\r\nDefaultDir=%s\r\nOverWrite=O\r\n' "$work" >"$XDG_CONFIG_HOME/morva/morva.ini"
# batch NAME FIRST LAST: a batch file of STAND runs writing std-FIRST .. std-LAST.
batch() {
  local k
  for k in $(seq "$2" "$3"); do printf '*STAND O=%s R=%s\r\n' "$work/usarrests.qmx" "$work/std-$k.qmx"; done >"$work/$1.qmb"
}
batch one 1 1
batch nine 2 9
batch ten 10 10
batch thirty 11 30

start "$program"
main=$(window_of '^Morvapc$')
# View listing and Batch, the tool bar's second and third buttons.
click_at "$main" 54 40
listing=$(window_of '^Report listing$')
xdotool windowmove "$listing" 600 0
click_at "$main" 88 40
batch_window=$(window_of '^Batch mode')
xdotool windowmove "$batch_window" 0 400

# run NAME LAST: loads the batch file through the Load button's dialog and
# runs it, until its last output is written and the run has ended.
run() {
  xdotool windowraise "$batch_window"
  click_at "$batch_window" 50 24
  local dialog
  dialog=$(window_of 'Open Morvapc batch file')
  wait_until has_keyboard "$dialog" || fail "the file dialog did not get the keyboard"
  take_file_name 'Open Morvapc batch file' "$work/$1.qmb"
  wait_until found "^Batch mode: .*$1" || fail "the batch file $1 did not load"
  # The window grows by its execution panel while the batch runs.
  local collapsed
  collapsed=$(size_of "$batch_window")
  click_at "$batch_window" 50 100
  wait_until test -s "$work/std-$2.qmx" || fail "the batch $1 did not run"
  collapsed_again() { [ "$(size_of "$batch_window")" = "$collapsed" ]; }
  wait_until collapsed_again || fail "the batch $1 did not end"
}
# drawn_whole SECTIONS: the listing as shown, then as a forced repaint draws it; the two agree.
drawn_whole() {
  local shown="$pictures/listing-$1-sections.png" repainted="$pictures/listing-$1-sections-repainted.png"
  local width height
  # The section's text from its start, as a resize would show it too (it
  # shows the caret's line).
  xdotool windowraise "$listing"
  click_at "$listing" 100 200
  wait_until has_keyboard "$listing" || fail "the listing did not get the keyboard"
  xdotool key ctrl+Home
  xdotool mousemove 1270 1010
  steady "$listing" "$shown"
  read -r width height < <(size_of "$listing")
  xdotool windowsize "$listing" $((width + 40)) "$height"
  wider() { [ "$(size_of "$listing")" = "$((width + 40)) $height" ]; }
  wait_until wider || fail "the listing did not widen"
  # The listing paints itself at that width before it gets its own back.
  settle
  xdotool windowsize "$listing" "$width" "$height"
  back() { [ "$(size_of "$listing")" = "$width $height" ]; }
  wait_until back || fail "the listing did not take its size back"
  steady "$listing" "$repainted"
  same_pictures "$shown" "$repainted" || fail "the listing of $1 sections differs from its forced repaint (pictures in $pictures)"
}

run one 1
drawn_whole 1
run nine 9
drawn_whole 9
run ten 10
drawn_whole 10
run thirty 30
drawn_whole 30
echo "the listing of 1, 9, 10 and 30 sections draws as a forced repaint does; pictures in $pictures"
