#!/usr/bin/env bash
# The data editor on a virtual X display, driven by real keys and clicks, on
# a file exported with "NA" for a value not measured (row 2, column 1):
#  - Down leaves the NA cell without a word, and the value typed in the cell
#    below lands there;
#  - Edit > Check matrix and File > Save name the NA cell in an error box
#    (its line selected by a triple click and read from the X selection),
#    and Save leaves the file as it was;
#  - with the NA mended, Save writes both values typed.
# Usage: data-editor-keeps-cells.sh MVEDIT SCREEN-PICTURE FIXTURES
# Exits 77 (skipped) when the virtual display, xdotool or xclip is not installed.
set -euo pipefail

program=$(realpath "$1")
picture_tool=$(realpath "$2")
fixtures=$(realpath "$3")
source "$(dirname "$0")/clipboard.sh"
source "$(dirname "$0")/display-waits.sh"

cp "$fixtures/dataeditor/na-values.qmx" "$work/na.qmx"
start "$program" "$work/na.qmx"

# The error boxes: windows named as the program, the main window's name goes on.
boxes() { visible '^Mvedit$' | wc -l; }
a_box() { [ "$(boxes)" -ge 1 ]; }
no_box() { [ "$(boxes)" -eq 0 ]; }
# File > Save file, by Alt+F and S.
save() {
  open_menu alt+f
  xdotool key s
}
# Edit > Check matrix, the last item of the Edit menu.
check_matrix() {
  open_menu alt+e
  xdotool key Up Return
}
# The X selection's text (what a mouse selected last).
selected() { xclip -selection primary -o 2>/dev/null || true; }
# box_names_na WHAT: the one error box that came names the NA cell: its
# message's line (at the top of the box, beside the icon) triple-clicked is
# selected. Enter closes the box.
box_names_na() {
  wait_until a_box || fail "$1 with the NA in the matrix brought no error box"
  [ "$(boxes)" -eq 1 ] || fail "$(boxes) error boxes came after $1"
  local box width
  box=$(visible '^Mvedit$')
  wait_until has_keyboard "$box" || fail "the error box after $1 did not get the keyboard"
  printf '%s' "$1" | xclip -selection primary -i >/dev/null 2>&1
  # The box lays its message out after it takes the keyboard: the click waits
  # for the picture to stop changing, or it can land on a line still moving.
  steady "$box" "$work/box.png"
  read -r width _ < <(size_of "$box")
  xdotool mousemove --window "$box" $((width / 2)) 18 click --repeat 3 --delay 60 1
  settle
  [ "$(selected)" = 'Invalid numeric value in cell (row 2, col 1)' ] || fail "the error box after $1 says: $(selected)"
  xdotool key Return
  wait_until no_box || fail "the error box stayed after Enter"
  wait_until has_keyboard "$editor" || fail "the data editor did not get the keyboard back"
}
editor=$(window_of '^Mvedit ')
wait_until has_keyboard "$editor" || fail "the data editor did not get the keyboard"
steady "$editor" "$work/shown.png"
# The grid below the two panels: its heading row at 89, rows 24 pixels high;
# column 1 (66 pixels wide) after the row labels' column of 76.
grid_top=89
row_height=24
cell_x=108
row_y() { echo $((grid_top + $1 * row_height + row_height / 2)); }

# The NA cell, then Down: the cell below takes 7.
xdotool mousemove --window "$editor" $cell_x "$(row_y 2)" click 1
xdotool key Down ctrl+a
xdotool type 7
xdotool key Return
check_matrix
box_names_na "Check matrix"
save
box_names_na "Save"
cmp -s "$work/na.qmx" "$fixtures/dataeditor/na-values.qmx" || fail "Save refused by the check changed the file"

# The NA mended to 5: Save writes it and the 7 typed below it.
xdotool mousemove --window "$editor" $cell_x "$(row_y 2)" click 1
xdotool key ctrl+a
xdotool type 5
xdotool key Return
save
written() { ! cmp -s "$work/na.qmx" "$fixtures/dataeditor/na-values.qmx"; }
wait_until written || fail "Save with the NA mended wrote nothing"
tr -d '\r' <"$work/na.qmx" | grep -qx ' 5 31' || fail "the mended 5 is not saved in row 2: $(tr -d '\r' <"$work/na.qmx")"
tr -d '\r' <"$work/na.qmx" | grep -qx ' 7 40' ||
  fail "the 7 typed after Down is not saved in row 3: $(tr -d '\r' <"$work/na.qmx")"
echo "Down left the NA cell, Check matrix and Save named it and Save wrote nothing; mended, the file holds both values typed"
