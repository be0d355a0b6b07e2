#!/usr/bin/env bash
# The analysis program on a virtual X display, driven by real keys and the
# real clipboard:
#  - the listing's Load and Save dialogs offer "*.txt" in their name box,
#    selected (Ctrl+C copies it); Enter on it leaves the dialog open, and a
#    name typed over it is taken;
#  - a report whose first line spells "Zürich" with a combining accent
#    ("Zu" + U+0308 + "rich", as file names from some systems bring it) and
#    whose second spells it with the one letter shows both lines alike on the
#    character grid;
#  - Home, Right, Right and Q on each line put the Q after the letter with its
#    accent, which stays on its u: the lines still show alike, and the saved
#    notebook holds "Zu" + U+0308 + "Qrich" and "ZüQrich".
# Every part is checked even when one before it failed; the script lists the
# parts that failed.
# Usage: listing-accents-and-file-names.sh MORVAPC SCREEN-PICTURE PICTURE-RUN PICTURES-FOLDER
# Exits 77 (skipped) when the virtual display, xdotool or xclip is not installed.
set -euo pipefail

program=$(realpath "$1")
picture_tool=$(realpath "$2")
run_tool=$(realpath "$3")
pictures=$(realpath -m "$4")
tools=xclip
source "$(dirname "$0")/on-display.sh"
source "$(dirname "$0")/display-waits.sh"
mkdir -p "$pictures"

decomposed=$'Zu\xCC\x88rich'
composed=$'Z\xC3\xBCrich'
printf '%s: end\r\n%s: end\r\nend\r\n' "$decomposed" "$composed" >"$work/accents.txt"
printf '[Config]\r\nDefaultDir=%s\r\n' "$work" >"$XDG_CONFIG_HOME/morva/morva.ini"

start "$program"
show_listing

clipboard() { xclip -selection clipboard -o 2>/dev/null; }
# offers_txt TITLE: the file dialog of that title has the keyboard and offers
# "*.txt", selected: Ctrl+C copies it. Enter on it leaves the dialog open.
offers_txt() {
  local dialog
  dialog=$(window_of "$1")
  wait_until has_keyboard "$dialog" || fail "the dialog $1 did not get the keyboard"
  printf 'none' | xclip -selection clipboard
  xdotool key ctrl+c
  copied() { [ "$(clipboard)" = '*.txt' ]; }
  wait_until copied || failed_part "the dialog $1 offered '$(clipboard)', not *.txt, selected"
  xdotool key Return
  settle
  [ -n "$(visible "$1")" ] || fail "Enter on *.txt closed the dialog $1"
  printf 'none' | xclip -selection clipboard
  xdotool key ctrl+c
  wait_until copied || failed_part "after Enter the dialog $1 offered '$(clipboard)', not *.txt, selected"
}

# ---- File > Notebook > Load..., the report.
xdotool key alt
open_menu Down
xdotool key Right Return
offers_txt 'Reload notebook file'
take_file_name 'Reload notebook file' accents.txt
xdotool windowfocus "$listing"
wait_until has_keyboard "$listing" || fail "the listing did not get the keyboard back"

# The two lines of text, in the editor left of the notebook's tabs: alike.
lines_alike() {
  local rows
  steady "$listing" "$1"
  mapfile -t rows < <("$run_tool" --text-rows "$1" 20 18 200 200)
  [ "${#rows[@]}" -ge 2 ] || { echo "${#rows[@]} rows of text"; return 1; }
  read -r top1 bottom1 <<<"${rows[0]}"
  read -r top2 bottom2 <<<"${rows[1]}"
  [ $((bottom1 - top1)) -eq $((bottom2 - top2)) ] || { echo "rows of other heights: ${rows[*]}"; return 1; }
  "$run_tool" --same-rows "$1" 0 300 "$top1" "$top2" $((bottom1 - top1))
}
# A click on the text gives the editor the keyboard; Ctrl+End takes the caret
# to the third line, out of the pictures of the first two.
xdotool mousemove --window "$listing" 100 100 click 1
xdotool key ctrl+End
lines_alike "$pictures/accents-loaded.png" || failed_part "the two spellings of Zürich show otherwise"

# ---- Home, Right, Right, Q on each line.
xdotool key ctrl+Home Home Right Right Q Down Home Right Right Q ctrl+End
lines_alike "$pictures/accents-typed.png" || failed_part "after the Q typed the two lines show otherwise"

# ---- File > Notebook > Save..., the notebook read back.
xdotool key alt
open_menu Down
xdotool key Right Down Return
offers_txt 'Save notebook file'
take_file_name 'Save notebook file' saved.txt
wait_until test -s "$work/saved.txt" || fail "the notebook was not saved"
grep -qaF $'Zu\xCC\x88Qrich: end' "$work/saved.txt" ||
  failed_part "the saved notebook lacks Zu + U+0308 + Qrich: $(od -c "$work/saved.txt" | head -5)"
grep -qaF $'Z\xC3\xBCQrich: end' "$work/saved.txt" ||
  failed_part "the saved notebook lacks ZüQrich: $(od -c "$work/saved.txt" | head -5)"
grep -qaF $'Zu\xCC\x88rich' "$work/saved.txt" && failed_part "the saved notebook still holds the line as loaded"

end_of_parts "pictures in $pictures"
echo "the file dialogs offered *.txt; the accent stayed on its letter through the keys typed beside it; pictures in $pictures"
