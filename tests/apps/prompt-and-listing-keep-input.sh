#!/usr/bin/env bash
# The analysis program on a virtual X display, driven by real keys and clicks:
#  - the listing's Indent prompt shows its field at the height its form gives
#    it (24 pixels, the 2-pixel edge included);
#  - an out-of-range 99 typed there and OK clicked at once (press and release
#    together) brings up the range error, and the prompt stays; a valid value
#    and OK then close it, and the indent is that value;
#  - there, Ctrl+C on the selected value copies it and changes nothing: a 5
#    typed next replaces it, and the indent written at exit is 5;
#  - a loaded report read from its top with the scroll bar keeps showing its
#    first line when the window is resized and back;
#  - Options > Font... closed with OK and no change leaves the listing as it
#    was drawn.
# Every part is checked even when one before it failed; the script lists the
# parts that failed. Waits follow what the display shows.
# Usage: prompt-and-listing-keep-input.sh MORVAPC SCREEN-PICTURE PICTURE-RUN PICTURES-FOLDER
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

# A report of 200 numbered lines, saved as the listing saves one.
{
  printf 'SAHN: Morvapc 2.02c\r\n'
  for n in $(seq 2 200); do printf 'line %d of the report, numbered to tell the lines apart\r\n' "$n"; done
} >"$work/report.txt"
printf '[Config]\r\nDefaultDir=%s\r\nListingIndent=8\r\n' "$work" >"$XDG_CONFIG_HOME/morva/morva.ini"

start "$program"
pid=${started[-1]}

# menu KEYS...: Alt alone goes to the window's menu bar; the arrows then open a menu.
menu() {
  xdotool key alt
  open_menu "$@"
}
# choose KEYS...: the keys that choose an item of the open menu (what the
# item opens is waited for next).
choose() { xdotool key "$@"; }
gone() { [ -z "$(visible "$1")" ]; }

show_listing

# ---- The Indent prompt: Options > Indent.
menu Right Right Down
choose Return
prompt=$(window_of '^Indent value$')
wait_until has_keyboard "$prompt" || fail "the Indent prompt did not get the keyboard"
# The field lies at (20, 12), 80 x 24 pixels; its white inside, within the
# 2-pixel edge, is measured beside its text.
steady "$prompt" "$pictures/indent-prompt.png"
read -r _ inside < <("$run_tool" "$pictures/indent-prompt.png" 92 24)
[ "$inside" -eq 20 ] ||
  failed_part "the Indent prompt's field is $((inside + 4)) pixels high, not the 24 its form gives it"

# The error box: a window titled with the program's name besides the main window.
boxes_shown() { visible '^Morvapc$' | grep -vx "$main"; }
boxes() { boxes_shown | wc -l; }
box_or_no_prompt() { [ "$(boxes)" -ge 1 ] || gone '^Indent value$'; }
no_box() { [ "$(boxes)" -eq 0 ]; }
# OK at (110, 10), 76 x 28 pixels: pressed and released at once.
ok_now() { xdotool mousemove --window "$prompt" 148 24 click 1; }
expected_indent=8
xdotool type 99
ok_now
wait_until box_or_no_prompt || fail "neither an error box came nor did the prompt close"
if [ "$(boxes)" -eq 0 ]; then
  failed_part "OK clicked at once on 99 closed the prompt without a message"
else
  [ "$(boxes)" -eq 1 ] || failed_part "$(boxes) error boxes came at once"
  gone '^Indent value$' && failed_part "the prompt closed under its error box"
  wait_until has_keyboard "$(boxes_shown | head -1)" || fail "the error box did not get the keyboard"
  xdotool key Return
  wait_until no_box || fail "the error box stayed after Enter"
  wait_until has_keyboard "$prompt" || fail "the prompt did not get the keyboard back"
  # The 99 is still there to mend.
  xdotool key End BackSpace BackSpace BackSpace BackSpace BackSpace
  xdotool type 12
  ok_now
  wait_until gone '^Indent value$' || fail "OK did not close the prompt on 12"
  expected_indent=12
fi
gone '^Indent value$' || fail "the prompt stayed"
xdotool windowfocus "$listing"
wait_until has_keyboard "$listing" || fail "the listing did not get the keyboard back"

# ---- The Indent prompt again: the value selected, Ctrl+C copies it and
# leaves the field as it was, so a 5 typed next replaces it.
menu Right Right Down
choose Return
prompt=$(window_of '^Indent value$')
wait_until has_keyboard "$prompt" || fail "the Indent prompt did not get the keyboard"
xdotool key Home shift+End ctrl+c
copied() { [ "$(xclip -selection clipboard -o 2>/dev/null)" = "$expected_indent" ]; }
wait_until copied || failed_part "Ctrl+C did not copy the indent $expected_indent (the clipboard holds '$(xclip -selection clipboard -o 2>/dev/null)')"
xdotool type 5
ok_now
wait_until box_or_no_prompt || fail "neither an error box came nor did the prompt close after Ctrl+C and 5"
[ "$(boxes)" -eq 0 ] || fail "after Ctrl+C the 5 typed did not replace the selected $expected_indent: the value is out of range"
expected_indent=5
xdotool windowfocus "$listing"
wait_until has_keyboard "$listing" || fail "the listing did not get the keyboard back"

# ---- A report loaded by File > Notebook > Load..., read from the top.
menu Down
choose Right Return
dialog=$(window_of 'Reload notebook file')
wait_until has_keyboard "$dialog" || fail "the file dialog did not get the keyboard"
take_file_name 'Reload notebook file' report.txt
xdotool windowfocus "$listing"
wait_until has_keyboard "$listing" || fail "the listing did not get the keyboard back"
steady "$listing" "$work/loaded.png"
# A click on the text, and the caret to the report's end (Ctrl+End), which the view follows; then the
# section's vertical scroll bar, left of the notebook's tabs: clicks just
# below its up arrow page up until the thumb is at the top, showing line 1.
xdotool mousemove --window "$listing" 100 100 click 1
xdotool key ctrl+End
changed_from "$listing" "$work/at-end.png" "$work/loaded.png" || fail "Ctrl+End did not take the view to the end"
read -r width height < <(size_of "$listing")
xdotool mousemove --window "$listing" $((width - 31)) 42 click --repeat 30 --delay 40 1
changed_from "$listing" "$pictures/report-top.png" "$work/at-end.png" || fail "the scroll bar did not page up"
# A resize and back: the same lines show.
xdotool windowsize "$listing" "$width" $((height + 80))
changed_from "$listing" "$work/taller.png" "$pictures/report-top.png" || fail "the listing did not grow"
xdotool windowsize "$listing" "$width" "$height"
changed_from "$listing" "$pictures/report-top-resized.png" "$work/taller.png" || fail "the listing did not shrink"
same_pictures "$pictures/report-top.png" "$pictures/report-top-resized.png" ||
  failed_part "the report read from its top showed other lines after a resize and back"

# ---- Options > Font... and OK without a change: the listing draws as before.
steady "$listing" "$pictures/report-before-font.png"
menu Right Right Down
choose Down Return
font=$(window_of 'Font')
wait_until has_keyboard "$font" || fail "the font dialog did not get the keyboard"
xdotool key Return
wait_until gone 'Font' || fail "the font dialog stayed after OK"
steady "$listing" "$pictures/report-after-font.png"
same_pictures "$pictures/report-before-font.png" "$pictures/report-after-font.png" ||
  failed_part "Options > Font... with OK and no change redrew the listing otherwise"

# ---- File > Exit of the main window writes the indent taken.
xdotool windowfocus "$main"
wait_until has_keyboard "$main" || fail "the main window did not get the keyboard back"
open_menu alt+f
xdotool key x
ended() { ! kill -0 "$pid" 2>/dev/null; }
wait_until ended || fail "the analysis program did not end"
indent=$(tr -d '\r' <"$XDG_CONFIG_HOME/morva/morva.ini" | sed -n 's/^ListingIndent=//p')
[ "$indent" = "$expected_indent" ] || failed_part "the indent written is '$indent', not $expected_indent"

end_of_parts "pictures in $pictures"
echo "the prompt's field kept its height and refused 99 clicked at once; the report kept its top line across a resize, and its font across Font... and OK; pictures in $pictures"
