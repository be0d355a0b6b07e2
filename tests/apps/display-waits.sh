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

# The analysis program's error boxes: windows titled with its name besides
# the main window, whose number the script keeps in `main`.
error_boxes() { visible '^Morvapc$' | grep -vx "$main" || true; }
no_error_box() { [ -z "$(error_boxes)" ]; }
# Sets `window` to an error box shown; false while there is none.
error_box_shown() { window=$(error_boxes | head -1) && [ -n "$window" ]; }
# close_by_enter BOX: the box takes the keyboard, and Enter closes it.
close_by_enter() {
  wait_until has_keyboard "$1" || fail "the error box did not get the keyboard"
  xdotool key Return
  wait_until no_error_box || fail "the error box stayed after Enter"
}
# one_error_box_answered WINDOW: one error box comes, with no second beside
# it, and Enter closes it; WINDOW gets the keyboard back and no box comes again.
one_error_box_answered() {
  wait_until error_box_shown || fail "no error box came"
  settle
  local count
  count=$(error_boxes | wc -l)
  [ "$count" -eq 1 ] || fail "$count error boxes came at once"
  close_by_enter "$window"
  wait_until has_keyboard "$1" || fail "window $1 did not get the keyboard back"
  settle
  no_error_box || fail "an error box came back"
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

# The analysis program's windows, opened with real keys and clicks.
# show_listing: File > View listing of the main window, which has the
# keyboard; sets `main` and `listing`, the listing with the keyboard.
show_listing() {
  main=$(window_of '^Morvapc$')
  wait_until has_keyboard "$main" || fail "the main window did not get the keyboard"
  open_menu alt+f
  xdotool key v
  listing=$(window_of '^Report listing$')
  wait_until has_keyboard "$listing" || fail "the listing did not get the keyboard"
}
# open_matrix_plot_options FILE: the program started on its Graphics page
# (the settings written before), MXPLOT run on FILE and its options opened by
# a double click on the plot; sets `main`, `dialog`, `plot` and `options`.
open_matrix_plot_options() {
  start "$program"
  main=$(window_of '^Morvapc$')
  click_at "$main" 200 155
  dialog=$(window_of '^MxPlot$')
  wait_until has_keyboard "$dialog" || fail "MXPLOT's dialog did not get the keyboard"
  # The input file in the first row; Compute in the bottom panel.
  xdotool mousemove --window "$dialog" 300 51 click 1
  settle
  xdotool type --delay 20 "$1"
  xdotool key Tab
  local height
  read -r _ height < <(size_of "$dialog")
  click_at "$dialog" 50 $((height - 57))
  plot=$(window_of '^Matrix plot$')
  # The options are a window of the same name.
  options_shown() { window=$(visible '^Matrix plot$' | grep -vx "$plot" | head -1) && [ -n "$window" ]; }
  settle
  xdotool mousemove --window "$plot" 200 120 click --repeat 2 --delay 80 1
  wait_until options_shown || fail "a double click on the plot did not open its options"
  options=$window
}
