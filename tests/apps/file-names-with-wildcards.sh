#!/usr/bin/env bash
# The analysis program on a virtual X display, driven by real clicks, keys and
# the real clipboard: files whose names hold "?" and "*" are picked in the
# program's file dialogs by their names typed and Return, as any other file:
#  - STAND's Input file browsed (a double click on its cell) takes
#    "what?.qmx", and the run reads it: the listing names it;
#  - the listing's File > Notebook > Load... takes "a*b.txt", whose section
#    the listing then shows;
#  - File > Notebook > Save... takes "a*b.txt" too, asks whether to write
#    over it, and on Yes writes the notebook there.
# Usage: file-names-with-wildcards.sh MORVAPC EXAMPLES
# Exits 77 (skipped) when the virtual display, xdotool or xclip is not installed.
set -euo pipefail

program=$(realpath "$1")
examples=$(realpath "$2")
source "$(dirname "$0")/clipboard.sh"
source "$(dirname "$0")/display-waits.sh"

cp "$examples/usarrests.qmx" "$work/what?.qmx"
printf 'Loaded: a section saved before\r\nits second line\r\n' >"$work/a*b.txt"
# The main window opens on its General page, where STAND's button is.
printf '[Config]\r\nDefaultDir=%s\r\n[MainWindow]\r\nPage=0\r\n' "$work" >"$XDG_CONFIG_HOME/morva/morva.ini"

start "$program"
main=$(window_of '^Morvapc$')
click_at "$main" 72 197
dialog=$(window_of '^STAND$')
wait_until has_keyboard "$dialog" || fail "STAND's dialog did not get the keyboard"

# ---- The Input file, the first row (its middle 51 pixels down, the
# argument column from 177 pixels): a click edits it, a double click browses.
click_at "$dialog" 300 51
settle
xdotool mousemove --window "$dialog" 300 51 click --repeat 2 --delay 80 1
browse=$(window_of '^Select input file$')
wait_until has_keyboard "$browse" || fail "the browse dialog did not get the keyboard"
take_file_name 'Select input file' 'what?.qmx'
# The display has no window manager to give the keyboard back.
xdotool windowfocus "$dialog"
wait_until has_keyboard "$dialog" || fail "STAND's dialog did not get the keyboard back"

# Compute, the first button of the panel at the dialog's bottom: the run
# reads the file and the listing, shown with the keyboard, names it.
read -r _ height < <(size_of "$dialog")
click_at "$dialog" 50 $((height - 57))
listing=$(window_of '^Report listing$')
wait_until has_keyboard "$listing" || fail "the listing did not get the keyboard"
# The listing shows while the run goes on, and its page's editor takes the
# keyboard when the run ends: keys sent before then copy nothing, so the copy
# is tried again until the clipboard holds the section.
copy_section() { xdotool key ctrl+Home ctrl+shift+End ctrl+c; }
copied() { grep -qF "$1" <<<"$(clipboard)"; }
copies() { copy_section; settle; copied "$1"; }
wait_until copies 'Standardized matrix' || fail "the listing's section was not copied: $(clipboard)"
clipboard_has_line "Read input from file: $work/what?.qmx" || fail "STAND's section does not name what?.qmx: $(clipboard)"
copied 'Alabama' || fail "STAND's section does not show the matrix read: $(clipboard)"
echo "the browse took what?.qmx and STAND read it"

# ---- File > Notebook > Load... (Alt alone, then the arrows).
xdotool key alt
open_menu Down
xdotool key Right Return
load=$(window_of '^Reload notebook file$')
wait_until has_keyboard "$load" || fail "the Load dialog did not get the keyboard"
take_file_name 'Reload notebook file' 'a*b.txt'
xdotool windowfocus "$listing"
wait_until has_keyboard "$listing" || fail "the listing did not get the keyboard back"
# The loaded section shows; a click on its text gives its editor the keyboard.
click_at "$listing" 100 100
printf 'none' | xclip -selection clipboard
wait_until copies 'its second line' || fail "the listing does not show the section loaded: $(clipboard)"
echo "the Load dialog took a*b.txt"

# ---- File > Notebook > Save...: the name taken asks whether to write over
# the file (its question has the dialog's title); Alt+Y answers Yes.
xdotool key alt
open_menu Down
xdotool key Right Down Return
save=$(window_of '^Save notebook file$')
wait_until has_keyboard "$save" || fail "the Save dialog did not get the keyboard"
xdotool mousemove 1023 767
type_text 'a*b.txt'
question_shown() { [ "$(visible '^Save notebook file$' | wc -l)" -eq 2 ]; }
asks_or_gone() {
  question_shown || gone '^Save notebook file$' || { xdotool key Return; settle; return 1; }
}
wait_until asks_or_gone || fail "the Save dialog did not take the name a*b.txt"
question_shown || fail "saving over a*b.txt asked nothing"
question=$(visible '^Save notebook file$' | grep -vx "$save")
wait_until has_keyboard "$question" || fail "the question did not get the keyboard"
xdotool key alt+y
wait_until gone '^Save notebook file$' || fail "the Save dialog stayed after Yes"
written() { grep -qaF 'its second line' "$work/a*b.txt" && grep -qaF 'Alabama' "$work/a*b.txt"; }
wait_until written || fail "a*b.txt does not hold the notebook: $(head -c 300 "$work/a*b.txt")"
echo "the Save dialog took a*b.txt and the notebook was written there"
