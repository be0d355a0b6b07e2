# Waits that follow what the display shows, for the scripts on a virtual
# display (source it after on-display.sh; the picture waits need
# `picture_tool` set, and keep the pictures in between in `work`).

# The visible windows of the program started last, its open menus among them.
windows_of_program() { xdotool search --onlyvisible --pid "${started[-1]}" 2>/dev/null | wc -l; }
more_windows() { [ "$(windows_of_program)" -gt "$1" ]; }
# open_menu KEYS...: presses the keys that open a menu (Alt+F, or the arrows
# once Alt alone has gone to the menu bar) and waits until it shows.
open_menu() {
  local before
  before=$(windows_of_program)
  xdotool key "$@"
  wait_until more_windows "$before" || fail "no menu opened by $*"
}

# steady WINDOW FILE: pictures the window into FILE until two pictures in a
# row agree, so that what it shows has stopped changing.
steady() {
  local previous="$work/steady-previous.png"
  picture "$1" "$previous"
  settled() {
    picture "$1" "$2"
    same_pictures "$previous" "$2" >/dev/null && return 0
    cp "$2" "$previous"
    return 1
  }
  wait_until settled "$1" "$2" || fail "the picture of window $1 never stopped changing"
}

# changed_from WINDOW FILE BEFORE: waits until the window shows something else
# than the picture BEFORE, then until it stops changing; FILE is what it shows
# then. False when it never changed.
changed_from() {
  differs() {
    picture "$1" "$2"
    ! same_pictures "$3" "$2" >/dev/null
  }
  wait_until differs "$@" || return 1
  steady "$1" "$2"
}

# Scripts of several parts check each one even when one before it failed:
# failed_part WHAT notes a part that failed and the script goes on with the
# next; end_of_parts then fails the script when any did, saying how many.
failed=()
failed_part() {
  echo "FAILED: $*"
  failed+=("$*")
}
end_of_parts() {
  if ((${#failed[@]})); then
    echo "FAILED: ${#failed[@]} of the parts; $*"
    exit 1
  fi
}
