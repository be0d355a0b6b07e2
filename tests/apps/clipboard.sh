# The X clipboard through xclip, for the scripts that paste with real keys:
# source it in place of on-display.sh, which it sources (xclip among the
# tools it checks).

tools="xclip ${tools:-}"
source "$(dirname "${BASH_SOURCE[0]}")/on-display.sh"

# The clipboard's text (UTF-8, its lines without CR), or nothing while no program holds any.
clipboard() { xclip -selection clipboard -t UTF8_STRING -o 2>/dev/null | tr -d '\r' || true; }
clipboard_is() { [ "$(clipboard)" = "$1" ]; }
# Whether the clipboard's text holds this line whole.
clipboard_has_line() { grep -Fxq -- "$1" <<<"$(clipboard)"; }

# clip TEXT: puts the text on the clipboard as UTF-8 and waits until it is there.
clip() {
  printf '%s' "$1" | xclip -selection clipboard -t UTF8_STRING -i >/dev/null 2>&1
  wait_until clipboard_is "$1" || fail "the clipboard did not take $1"
}
