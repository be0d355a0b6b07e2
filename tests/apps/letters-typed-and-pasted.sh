#!/usr/bin/env bash
# The analysis program on a virtual X display, driven by real key presses, a
# click and the real clipboard (filled and read with xclip):
#  - "a", 5 "ł" and 20 "ü" typed as "u" and a combining diaeresis into
#    CONFIG's Editor cell (26 letters of its 40, but 46 characters and 71
#    bytes) are kept whole: the listing shows them, and morva.ini holds them as
#    valid UTF-8;
#  - "łódź" pasted into the listing by Ctrl+V and by Edit > Paste arrives
#    whole;
#  - in the Indent prompt, whose text is selected, a paste of "1.5" is
#    refused with a beep (heard through the display by bell-watch), and
#    leaves the text and its selection as they were, so that a "5" pasted
#    next replaces the text and becomes the indent.
# Usage: letters-typed-and-pasted.sh PATH-TO-MORVAPC PATH-TO-BELL-WATCH
# Exits 77 (skipped) when the virtual display, xdotool or xclip is not installed.
set -euo pipefail

morvapc=$(realpath "$1")
bell_tool=$(realpath "$2")
source "$(dirname "$0")/clipboard.sh"
source "$(dirname "$0")/bells.sh"

letters="a$(printf 'ł%.0s' {1..5})$(printf 'u\xcc\x88%.0s' {1..20})"
ini="$XDG_CONFIG_HOME/morva/morva.ini"

# The windows a program shows, its open menus among them.
windows_of() { xdotool search --onlyvisible --pid "$1" 2>/dev/null | wc -l; }
more_windows() { [ "$(windows_of "$1")" -gt "$2" ]; }
# Presses the keys that open a menu and waits for it to show and take the
# keyboard; then the keys that choose the item. Returns once the menu has
# closed and the program has taken in the choice, so that the keys that come
# next reach the window behind the menu.
choose() {
  local pid=$1 opening=$2 before
  shift 2
  before=$(windows_of "$pid")
  # shellcheck disable=SC2086 # the opening keys are words
  xdotool key $opening
  wait_until more_windows "$pid" "$before" || fail "no menu opened by $opening"
  settle
  xdotool key "$@"
  settle
}
gone() { [ -z "$(visible "$1")" ]; }
ended() { ! kill -0 "$1" 2>/dev/null; }
# Selects the whole listing section and copies it.
copy_section() { xdotool key ctrl+Home ctrl+shift+End ctrl+c; }
section_copied() { grep -q '^Editor: ' <<<"$(clipboard)"; }

start "$morvapc"
pid=${started[-1]}
main=$(window_of '^Morvapc$')
wait_until has_keyboard "$main" || fail "the main window did not get the keyboard"

# Options > Configuration... (Alt alone, then the arrows).
xdotool key alt
choose "$pid" "Right Down" Return
dialog=$(window_of '^Config$')
wait_until has_keyboard "$dialog" || fail "CONFIG's dialog did not get the keyboard"

# The sixth row is Editor (a heading row of 25 pixels, then rows of 34; the
# prompts 177 pixels wide): its argument clicked, its text replaced by the
# letters; then Ok, the first button of the panel at the dialog's bottom.
xdotool mousemove --window "$dialog" 290 $((25 + 5 * 34 + 17)) click 1
xdotool key End
for _ in {1..12}; do xdotool key BackSpace; done
type_text "$letters"
settle
read -r _ height < <(size_of "$dialog")
xdotool mousemove --window "$dialog" 56 $((height - 57)) click 1

listing=$(window_of '^Report listing$')
wait_until has_keyboard "$listing" || fail "the listing did not get the keyboard"
copy_section
wait_until section_copied || fail "the listing's section was not copied"
clipboard_has_line "Editor: $letters" || fail "the listing shows: $(clipboard)"
echo "the listing shows Editor: $letters"

# "łódź" pasted at the end of the section by Ctrl+V, and again by Edit > Paste
# (the fourth item), then the section copied.
clip 'łódź'
xdotool key ctrl+End ctrl+v alt
choose "$pid" "Right Down" Down Down Down Return
copy_section
wait_until section_copied || fail "the listing's section was not copied after the pastes"
clipboard_has_line 'łódźłódź' || fail "the pastes arrived as $(clipboard | tail -1)"
expect_bells 0 "when letters were typed and pasted"
echo "łódź pasted twice into the listing arrived whole"

# Options > Indent: its text is selected; "1.5" pasted is refused, then "5"
# pasted replaces the selected text, and OK takes it.
xdotool key alt
choose "$pid" "Right Right Down" Return
prompt=$(window_of '^Indent value$')
wait_until has_keyboard "$prompt" || fail "the Indent prompt did not get the keyboard"
clip 1.5
xdotool key ctrl+v
expect_bells 1 "when 1.5 was pasted into the Indent prompt"
clip 5
xdotool key ctrl+v Tab Return
wait_until gone '^Indent value$' || fail "the Indent prompt did not close with OK"

# File > Exit writes the settings.
xdotool windowfocus "$main"
wait_until has_keyboard "$main" || fail "the main window did not get the keyboard back"
choose "$pid" alt+f x
wait_until ended "$pid" || fail "the analysis program did not end"
iconv -f UTF-8 -t UTF-8 "$ini" >/dev/null || fail "morva.ini is not valid UTF-8: $(grep -a '^Editor=' "$ini" | od -c)"
grep -qx "Editor=$letters" < <(tr -d '\r' <"$ini") || fail "morva.ini holds $(grep -a '^Editor=' "$ini")"
grep -qx ListingIndent=5 < <(tr -d '\r' <"$ini") || fail "morva.ini holds $(grep -a '^ListingIndent=' "$ini")"
echo "morva.ini holds Editor=$letters in UTF-8 and ListingIndent=5"
