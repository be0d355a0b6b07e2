#!/usr/bin/env bash
# The analysis program on a virtual X display, driven by real keys, clicks and
# the clipboard (read with xclip). A batch runs OUTPUT on "łódź.qmx", whose
# labels and first comment are Windows-1252 and whose other comments are
# UTF-8: a town, two emoji before letters, 20,000 "ł", and 16,382 "ł" before a
# "ü" written as "u" and a combining diaeresis. In the listing:
#  - Select all and Copy give every line as it is shown, both kinds, the
#    20,000 letters whole over two lines (a line holds 32,767 bytes), and the
#    line whose 32,767th byte is the "u" cut before the "ü", never between its
#    "u" and its diaeresis;
#  - Delete at the end of the Windows-1252 comment joins the UTF-8 one after
#    it; the joined line cut and pasted back stays as it was;
#  - the letters after the emoji stand in their columns: the emoji replaced
#    by four letters change nothing right of them, and a click on the "a"
#    after them puts the caret before it;
#  - the notebook saved is UTF-8 and loads back as it was shown; a
#    Windows-1252 listing loaded and its section saved keeps its bytes;
#  - after Current section > Delete and Notebook > Clear the pages left are
#    drawn as a forced repaint (a resize and back) draws them.
# Every part is checked even when one before it failed; the script lists the
# parts that failed. Pictures are kept in PICTURES-FOLDER.
# Usage: listing-text-whole.sh MORVAPC SCREEN-PICTURE PICTURE-RUN PICTURES-FOLDER
# Exits 77 (skipped) when the virtual display, xdotool or xclip is not installed.
set -euo pipefail

program=$(realpath "$1")
picture_tool=$(realpath "$2")
run_tool=$(realpath "$3")
pictures=$(realpath -m "$4")
source "$(dirname "$0")/clipboard.sh"
source "$(dirname "$0")/display-waits.sh"
mkdir -p "$pictures"

# letters N: N times "ł" (counted so in any locale).
letters() { printf 'ł%.0s' $(seq "$1"); }
many=$(letters 20000)
across="$(letters 16382)u"$'\xcc\x88'"ł"
emoji_line=' 😀😀abcdef'
printf '"K\xf6ln\r\n"Miasto: łódź\r\n"%s\r\n"%s\r\n"%s\r\n1 2B 2L 0\r\na b\r\nK\xf6ln 1 2\r\nZ\xfcrich 3 4\r\n' \
  "${emoji_line# }" "$many" "$across" >"$work/łódź.qmx"
printf '*OUTPUT O=łódź.qmx\r\n' >"$work/run.qmb"
# A listing saved from a run on Windows-1252 labels alone.
printf 'Output: Morvapc 2.02c\r\n   K\xf6ln  |   1.0000\r\n  Z\xfcrich  |   3.0000\r\n' >"$work/old.txt"
printf '[Config]\r\nDefaultDir=%s\r\n' "$work" >"$XDG_CONFIG_HOME/morva/morva.ini"

start "$program"
main=$(window_of '^Morvapc$')

# menu KEYS...: Alt alone goes to the listing's menu bar; the arrows then open a menu.
menu() {
  xdotool key alt
  settle
  open_menu "$@"
}
# The section's whole text on the clipboard (Edit > Select all, Edit > Copy).
copy_section() {
  menu Right Down
  xdotool key Return
  settle
  menu Right Down
  xdotool key Down Down Return
  settle
}
# The number of the clipboard's first line that is the text, or nothing.
line_number() { grep -Fxn -- "$1" <<<"$(clipboard)" | head -1 | cut -d: -f1; }
# to_line N: the caret to the start of the section's line N.
to_line() {
  xdotool key ctrl+Home
  [ "$1" -le 1 ] || xdotool key --repeat $(($1 - 1)) --delay 10 Down
  xdotool key Home
  settle
}
# file_dialog TITLE NAME: the file dialog of that title takes the name; the
# keyboard then goes back to the listing.
file_dialog() {
  local dialog
  dialog=$(window_of "$1")
  wait_until has_keyboard "$dialog" || fail "the file dialog $1 did not get the keyboard"
  take_file_name "$1" "$2"
  xdotool windowfocus "$listing"
  wait_until has_keyboard "$listing" || fail "the listing did not get the keyboard back"
}
# Pictures of the listing without its caret: the keyboard is with the main
# window while they are taken, then back with the listing.
unfocused_picture() {
  xdotool windowfocus "$main"
  wait_until has_keyboard "$main" || fail "the main window did not get the keyboard"
  steady "$listing" "$1"
  xdotool windowfocus "$listing"
  wait_until has_keyboard "$listing" || fail "the listing did not get the keyboard back"
}

# ---- The batch, from the tool bar's third button; then View listing, the second.
click_at "$main" 88 40
batch_window=$(window_of '^Batch mode')
xdotool windowmove "$batch_window" 450 0
click_at "$batch_window" 50 24
dialog=$(window_of 'Open Morvapc batch file')
wait_until has_keyboard "$dialog" || fail "the file dialog did not get the keyboard"
take_file_name 'Open Morvapc batch file' run.qmb
wait_until found '^Batch mode: ' || fail "the batch file did not load"
collapsed=$(size_of "$batch_window")
click_at "$batch_window" 50 100
collapsed_again() { [ "$(size_of "$batch_window")" = "$collapsed" ]; }
wait_until collapsed_again || fail "the batch did not end"
xdotool windowraise "$main"
click_at "$main" 54 40
listing=$(window_of '^Report listing$')
xdotool mousemove 1000 700
click_at "$listing" 200 200
wait_until has_keyboard "$listing" || fail "the listing did not get the keyboard"

# ---- Copy: every line as shown.
copy_section
wait_until clipboard_has_line "Zürich  |   3.0000   4.0000" || fail "the section was not copied: $(clipboard | head -30)"
iconv -f UTF-8 -t UTF-8 <<<"$(clipboard)" >/dev/null || failed_part "the copy is not valid UTF-8"
grep -Eq '^Read input from file: (.*/)?łódź\.qmx$' <<<"$(clipboard)" || failed_part "the copy names the file as $(clipboard | grep '^Read input')"
for line in ' Köln' ' Miasto: łódź' "$emoji_line" '  Köln  |   1.0000   2.0000'; do
  clipboard_has_line "$line" || failed_part "the copy lacks the line '$line'"
done
long=$(line_number " $(letters 16383)")
if [ -z "$long" ]; then
  failed_part "the copy lacks the first 16,383 letters on a line of their own"
else
  [ "$(clipboard | sed -n "$((long + 1))p")" = "$(letters 3617)" ] ||
    failed_part "the 3,617 letters after them are not the next line"
fi
before_u=$(line_number " $(letters 16382)")
if [ -z "$before_u" ]; then
  failed_part "the copy lacks the 16,382 letters before the ü on a line of their own"
else
  [ "$(clipboard | sed -n "$((before_u + 1))p")" = $'u\xcc\x88ł' ] ||
    failed_part "the line after them is not ü and ł: $(clipboard | sed -n "$((before_u + 1))p" | od -c | head -2)"
fi
echo "the copy holds both kinds of line, the 20,000 letters whole, and the ü whole on the line after a cut"

# ---- Delete at the end of " Köln" joins " Miasto: łódź"; the joined line cut and pasted back.
koln=$(line_number ' Köln')
to_line "$koln"
xdotool key End Delete
copy_section
wait_until clipboard_has_line ' Köln Miasto: łódź' || failed_part "the join shows as $(clipboard | sed -n "${koln}p")"
to_line "$koln"
xdotool key shift+End ctrl+x End ctrl+v
copy_section
clipboard_has_line ' Köln Miasto: łódź' || failed_part "the joined line cut and pasted back reads $(clipboard | sed -n "${koln}p")"
echo "the join and its cut and paste keep the letters"

# ---- The emoji line: pictures with the emoji, with "xxxx" in their place, then with "b" for the "a".
emoji=$(line_number "$emoji_line")
to_line "$emoji"
xdotool mousemove 1000 700
unfocused_picture "$pictures/listing-emoji.png"
to_line "$emoji"
xdotool key Right shift+Right shift+Right
type_text xxxx
unfocused_picture "$pictures/listing-emoji-as-letters.png"
xdotool key shift+Right
type_text b
unfocused_picture "$pictures/listing-emoji-a-as-b.png"
# What the emoji change ends before the a does: a shift of the letters after
# them, by a column or a pixel, would change all of them.
read -r _ _ emoji_right _ < <("$run_tool" --changed "$pictures/listing-emoji.png" "$pictures/listing-emoji-as-letters.png")
read -r a_left a_top a_right a_bottom < <("$run_tool" --changed "$pictures/listing-emoji-as-letters.png" \
  "$pictures/listing-emoji-a-as-b.png")
[ "$emoji_right" -lt "$a_right" ] ||
  failed_part "the emoji change the line up to x=$emoji_right, past the a at x=$a_left..$a_right (pictures in $pictures)"
# Back to the emoji (undone), then a click on the left of the a and Shift+End.
back_to_emoji() {
  to_line "$emoji"
  xdotool key shift+End ctrl+c
  settle
  clipboard_is "$emoji_line" && return 0
  xdotool key Home ctrl+z
  return 1
}
wait_until back_to_emoji || fail "undo did not bring the emoji back"
click_at "$listing" $((a_left + 1)) $(((a_top + a_bottom) / 2))
xdotool key shift+End ctrl+c
settle
clipboard_is abcdef || failed_part "a click on the a after the emoji selects from '$(clipboard)'"
# The mouse off the text, where no hint shows that a menu could take for its own window.
xdotool mousemove 1000 700
settle
echo "the letters after the emoji stand in their columns; the a is drawn at x=$a_left, the emoji end by x=$emoji_right"

# ---- Save the notebook, load it back; load a Windows-1252 listing and save its section.
menu Down
xdotool key Right Down Return
file_dialog 'Save notebook file' saved.txt
wait_until test -s "$work/saved.txt" || fail "the notebook was not saved"
iconv -f UTF-8 -t UTF-8 "$work/saved.txt" >/dev/null || failed_part "the saved notebook is not valid UTF-8"
grep -Fq ' Köln Miasto: łódź' <(tr -d '\r' <"$work/saved.txt") || failed_part "the saved notebook lacks the joined line"
menu Down
xdotool key Right Return
file_dialog 'Reload notebook file' saved.txt
copy_section
wait_until clipboard_has_line "$emoji_line" || failed_part "the notebook loaded back lacks the emoji line"
clipboard_has_line ' Köln Miasto: łódź' || failed_part "the notebook loaded back lacks the joined line"
menu Down
xdotool key Right Return
file_dialog 'Reload notebook file' old.txt
# File > Current section > Save...
menu Down
xdotool key Down Right Return
file_dialog 'Save notebook file' old-again.txt
wait_until test -s "$work/old-again.txt" || fail "the section was not saved"
cmp -s "$work/old.txt" "$work/old-again.txt" ||
  failed_part "the Windows-1252 listing saved again differs: $(od -c "$work/old-again.txt" | head -5)"
echo "the notebook saved is UTF-8 and loads back; a Windows-1252 section is saved as it came"

# ---- Current section > Delete, then Notebook > Clear: the pages left drawn as a forced repaint draws them.
drawn_as_repainted() {
  local shown="$pictures/listing-after-$1.png" repainted="$pictures/listing-after-$1-repainted.png"
  local width height
  xdotool mousemove 1000 700
  steady "$listing" "$shown"
  read -r width height < <(size_of "$listing")
  xdotool windowsize "$listing" $((width + 40)) "$height"
  settle
  xdotool windowsize "$listing" "$width" "$height"
  steady "$listing" "$repainted"
  same_pictures "$shown" "$repainted" || failed_part "the listing after $1 differs from its forced repaint"
}
# The third of four sections is deleted, from its tab on the notebook's right
# (the tabs share the notebook's height): the fourth takes its place.
read -r width height < <(size_of "$listing")
click_at "$listing" $((width - 10)) $((height * 5 / 8 + 10))
menu Down
xdotool key Down Right Down Return
drawn_as_repainted delete
menu Down
xdotool key Right Down Down Return
drawn_as_repainted clear

end_of_parts "pictures in $pictures"
echo "the listing keeps its text whole and lays its pages out at once; pictures in $pictures"
