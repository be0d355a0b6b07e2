#!/usr/bin/env bash
# The analysis program on a virtual X display, driven by real keys: the
# listing's Indent prompt takes a value typed and Enter, and again a value
# typed and the keypad's Enter, as OK; a value out of its range and Enter
# bring one error box, and the prompt stays for the value mended. The indent
# written at exit is the last value taken.
# Usage: prompt-enter.sh MORVAPC
# Exits 77 (skipped) when the virtual display or xdotool is not installed.
set -euo pipefail

program=$(realpath "$1")
source "$(dirname "$0")/on-display.sh"
source "$(dirname "$0")/display-waits.sh"

printf '[Config]\r\nListingIndent=8\r\n' >"$XDG_CONFIG_HOME/morva/morva.ini"

start "$program"
pid=${started[-1]}
show_listing

# indent_prompt: Options > Indent, and the prompt with the keyboard; sets `prompt`.
indent_prompt() {
  xdotool windowfocus "$listing"
  wait_until has_keyboard "$listing" || fail "the listing did not get the keyboard back"
  xdotool key alt
  open_menu Right Right Down
  xdotool key Return
  prompt=$(window_of '^Indent value$')
  wait_until has_keyboard "$prompt" || fail "the Indent prompt did not get the keyboard"
}
# enter VALUE KEY: the value typed over the field's, and the key pressed.
enter() {
  xdotool key Home shift+End
  xdotool type "$1"
  settle
  xdotool key "$2"
}

# ---- Enter on a value out of the range: one error box, and the prompt stays.
indent_prompt
enter 25 Return
one_error_box_answered "$prompt"
gone '^Indent value$' && fail "Enter on 25 closed the prompt"
# ---- Enter on a value in the range closes it.
enter 12 Return
wait_until gone '^Indent value$' || fail "Enter on 12 did not close the prompt"
no_error_box || fail "an error box came for 12"

# ---- The keypad's Enter as well.
indent_prompt
enter 5 KP_Enter
wait_until gone '^Indent value$' || fail "the keypad's Enter on 5 did not close the prompt"

# ---- File > Exit of the main window writes the indent taken last.
xdotool windowfocus "$main"
wait_until has_keyboard "$main" || fail "the main window did not get the keyboard back"
open_menu alt+f
xdotool key x
wait_until ended "$pid" || fail "the analysis program did not end"
indent=$(tr -d '\r' <"$XDG_CONFIG_HOME/morva/morva.ini" | sed -n 's/^ListingIndent=//p')
[ "$indent" = 5 ] || fail "the indent written is '$indent', not 5"
echo "Enter and the keypad's Enter took the Indent prompt's value; Enter on 25 brought one error box"
