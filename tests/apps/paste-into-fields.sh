#!/usr/bin/env bash
# Three text fields on a virtual X display (the test program paste-fields),
# fed by the real clipboard (xclip) and real key presses; the bells they ring
# are heard through the display (bell-watch):
#  - "łódź" pasted into the UTF-8 field of at most 10 characters after
#    "Zürich" arrives whole: ten letters, though fourteen bytes; an eleventh
#    letter typed is refused with a beep;
#  - pasted into the Windows-1252 field, which cannot hold "ł", it is refused
#    whole with a beep: the text stays as it was, so a letter typed after it
#    follows "Zürich" at once; refused again over the whole text selected,
#    the selection stays, so an "é" pasted next replaces it, taken as its
#    Windows-1252 byte;
#  - pasted into the field of ten 'X' positions, single bytes, it is refused
#    whole with a beep.
# The program writes the three texts, as bytes, at every change.
# Usage: paste-into-fields.sh PATH-TO-PASTE-FIELDS PATH-TO-BELL-WATCH
# Exits 77 (skipped) when the virtual display, xdotool or xclip is not installed.
set -euo pipefail

program=$(realpath "$1")
bell_tool=$(realpath "$2")
source "$(dirname "$0")/clipboard.sh"
source "$(dirname "$0")/bells.sh"

texts="$work/texts"
utf8_before='Z\303\274rich'
utf8_after='Z\303\274rich\305\202\303\263d\305\272'
# Whether the program last wrote these texts (given as printf formats; the
# mask field's as it was when left out).
wrote() {
  local expected
  expected=$(printf "utf8=$1\ncp1252=$2\nmask=${3:-Zurich}")
  [ -f "$texts" ] && [ "$(sed 's/ *$//' "$texts")" = "$expected" ]
}
shows() { echo "the fields hold: $(od -c "$texts" 2>/dev/null | head -6)"; }

start "$program" "$texts"
window=$(window_of '^Paste fields$')
wait_until has_keyboard "$window" || fail "the fields' window did not get the keyboard"

# The first field has the focus: "łódź" pasted at the end of its text fills
# its ten characters; an "x" typed then finds no room.
clip 'łódź'
xdotool key End ctrl+v
wait_until wrote "$utf8_after" 'Z\374rich' || fail "$(shows)"
expect_bells 0 "when łódź was pasted into the UTF-8 field"
xdotool key x
expect_bells 1 "when an eleventh letter was typed"
wrote "$utf8_after" 'Z\374rich' || fail "an eleventh letter went in: $(shows)"
echo "łódź pasted into the UTF-8 field arrived whole, ten letters of fourteen bytes"

# The second field: the paste is refused with a beep, and an x typed after it goes in.
xdotool key Tab End ctrl+v
expect_bells 2 "when łódź was pasted into the Windows-1252 field"
xdotool key x
wait_until wrote "$utf8_after" 'Z\374richx' || fail "$(shows)"
# Its whole text selected: the paste is refused again, the selection stays,
# and an é pasted replaces it.
xdotool key shift+Home ctrl+v
expect_bells 3 "when łódź was pasted over the selected Windows-1252 text"
wrote "$utf8_after" 'Z\374richx' || fail "the refused paste changed the text: $(shows)"
clip 'é'
xdotool key ctrl+v
wait_until wrote "$utf8_after" '\351' || fail "$(shows)"
expect_bells 3 "when é was pasted into the Windows-1252 field"
echo "the Windows-1252 field refused łódź whole with a beep, kept its selection, and took é as its byte"

# The third field: ten single-byte positions refuse the paste whole.
clip 'łódź'
xdotool key Tab End ctrl+v
expect_bells 4 "when łódź was pasted into the field of 'X' positions"
clip 'ab'
xdotool key ctrl+v
wait_until wrote "$utf8_after" '\351' 'Zurichab' || fail "$(shows)"
echo "the field of 'X' positions refused łódź whole with a beep and took ab after it"
