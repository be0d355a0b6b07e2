#!/usr/bin/env bash
# Two text fields on a virtual X display (the test program paste-fields), fed
# by the real clipboard (xclip) and real key presses:
#  - "łódź" pasted into the field whose text is UTF-8 arrives whole;
#  - pasted into the field whose text is Windows-1252, which cannot hold "ł",
#    it is refused whole: the text stays as it was, so a letter typed after
#    it follows "Zürich" at once; "é", which the code page holds, is then
#    taken as its Windows-1252 byte.
# The program writes both texts, as bytes, at every change.
# Usage: paste-into-fields.sh PATH-TO-PASTE-FIELDS
# Exits 77 (skipped) when the virtual display, xdotool or xclip is not installed.
set -euo pipefail

program=$(realpath "$1")
source "$(dirname "$0")/clipboard.sh"

texts="$work/texts"
# Whether the program last wrote these two texts (given as printf formats).
wrote() {
  local expected
  expected=$(printf "utf8=$1\ncp1252=$2")
  [ -f "$texts" ] && [ "$(cat "$texts")" = "$expected" ]
}
changed() { [ -f "$texts" ]; }
shows() { echo "the fields hold: $(od -c "$texts" | head -4)"; }

start "$program" "$texts"
window=$(window_of '^Paste fields$')
wait_until has_keyboard "$window" || fail "the fields' window did not get the keyboard"

# The first field has the focus: "łódź" pasted at the end of its text.
clip 'łódź'
xdotool key End ctrl+v
wait_until changed || fail "the paste into the UTF-8 field changed nothing"
wait_until wrote 'Z\303\274rich\305\202\303\263d\305\272' 'Z\374rich' || fail "$(shows)"
echo "łódź pasted into the UTF-8 field arrived whole"

# The second field: the same paste is refused; an x typed after it and an é pasted go in.
xdotool key Tab End ctrl+v x
wait_until wrote 'Z\303\274rich\305\202\303\263d\305\272' 'Z\374richx' || fail "$(shows)"
clip 'é'
xdotool key ctrl+v
wait_until wrote 'Z\303\274rich\305\202\303\263d\305\272' 'Z\374richx\351' || fail "$(shows)"
echo "the Windows-1252 field refused łódź whole and took é as its byte"
