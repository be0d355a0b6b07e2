# Shared by the scripts that drive the programs on a virtual X display with
# real key presses and clicks (source it; it runs the calling script again
# inside a display of its own). Before sourcing, set `tools` to the programs
# the script needs besides the display's; a missing one skips the script
# (exit 77), and `pictures` to the folder that keeps what the script shows a
# person, if it keeps anything. After it: `work` is an empty folder holding the
# settings (XDG_CONFIG_HOME), removed at exit with every program started by
# `start`, and `pictures` names a new folder of this run's own inside the one
# given, named after the test (MORVA_TEST_NAME, or the script's name), so that
# runs at once never write over each other's pictures. The run holds a lock
# on that folder while it lives; the next run of the test removes the folders
# of runs that have ended.
#
# Every wait here ends when what it waits for happens (a window shown or gone,
# the keyboard taken, a file written, a program ended, the display settled),
# or after `limit` seconds, a limit only a broken program reaches; then the
# script fails naming what it waited for. No wait is a guessed time:
#   settle                 after keys, clicks, moves and resizes, before a
#                          picture or the next step that needs their effect
#   wait_until COMMAND...  until a condition holds (found, gone, has_keyboard,
#                          test -s FILE, ended PID ...)
#   window_of NAME         the number of a window, once it shows
# A click or key is sent once, after a settle: one the program has not taken
# in is not lost, it waits in the program's queue. A click is never repeated
# until a window shows: the window may come between the look and the click
# and take the click itself. Keys go to a window once it has the keyboard
# (has_keyboard): those sent before go to the window that had it.

for tool in Xvfb xdotool ${tools:-}; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed (scripts/setup installs it)"
    exit 77
  fi
done

if [ -z "${MORVA_ON_VIRTUAL_DISPLAY:-}" ]; then
  export MORVA_ON_VIRTUAL_DISPLAY=1
  exec "$(dirname "$0")/virtual-display.sh" "$0" "$@"
fi

# The helper that sees the programs take in what came (display-sync, built
# beside the tests: ctest runs these scripts in its folder).
sync_tool=${MORVA_DISPLAY_SYNC:-$PWD/display-sync}

# The work folder notes the script's process: a run killed outright (ctest
# kills a test at its timeout with SIGKILL, and no trap runs then) leaves its
# folder, which the next run removes once that process has gone.
for stale in "${TMPDIR:-/tmp}"/morva-display.*; do
  [ -f "$stale/owner" ] && ! kill -0 "$(cat "$stale/owner")" 2>/dev/null && rm -rf "$stale"
done
work=$(mktemp -d "${TMPDIR:-/tmp}/morva-display.XXXXXXXX")
echo $$ >"$work/owner"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$XDG_CONFIG_HOME/morva" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

if [ -n "${pictures:-}" ]; then
  test_name=${MORVA_TEST_NAME:-$(basename "$0" .sh)}
  mkdir -p "$pictures"
  for ended in "$pictures/$test_name".??????; do
    [ -f "$ended/.running" ] || continue
    (exec {lock}<"$ended/.running" && flock -n "$lock" && rm -rf "$ended") 2>/dev/null || true
  done
  pictures=$(mktemp -d "$pictures/$test_name.XXXXXX")
  # Locked before the lock file takes its name: no run sees the folder unlocked.
  exec {pictures_lock}>"$pictures/.making"
  flock "$pictures_lock"
  mv "$pictures/.making" "$pictures/.running"
fi

# Waits until the condition holds, checking every tenth of a second, for two
# minutes at most: a limit only a broken program reaches, however slow a
# loaded machine or the sanitizers make it. Says what it waited for when the
# limit is reached.
limit=${MORVA_WAIT_LIMIT:-120}
wait_until() {
  local end=$((SECONDS + limit))
  until "$@"; do
    if [ "$SECONDS" -ge "$end" ]; then
      echo "gave up after $limit s waiting for: $*" >&2
      return 1
    fi
    sleep 0.1
  done
}

started=()
names=()
# Ends the programs: asked first, then killed when they have not ended
# within the limit. Runs at every exit, a failure's or a signal's too. When
# the script fails, says which programs had ended on their own and shows the
# end of what each program wrote.
stop_all() {
  local status=$? i pid code
  local notes=()
  for i in "${!started[@]}"; do
    pid=${started[$i]}
    if ! kill -0 "$pid" 2>/dev/null; then
      code=0
      wait "$pid" 2>/dev/null || code=$?
      notes+=("${names[$i]} ($pid) had ended on its own, with status $code")
    else
      kill "$pid" 2>/dev/null || true
    fi
  done
  for pid in "${started[@]}"; do
    local end=$((SECONDS + limit))
    while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [ "$status" -ne 0 ]; then
    local note out
    for note in "${notes[@]}"; do echo "$note" >&2; done
    for out in "$work"/*.out; do
      [ -s "$out" ] || continue
      echo "---- the end of what $(basename "$out" .out) wrote:" >&2
      tail -n 40 "$out" >&2
    done
  fi
  [ -z "${MORVA_KEEP_OUT:-}" ] || cp "$work"/*.out "$MORVA_KEEP_OUT/" 2>/dev/null || true
  rm -rf "$work"
}
trap stop_all EXIT
trap 'exit 143' TERM INT HUP

# Starts a program in the background, its output in $work/NAME.out.
start() {
  local name
  name=$(basename "$1")
  "$@" >"$work/$name.out" 2>&1 &
  started+=("$!")
  names+=("$name")
}
# True once the process has ended.
ended() { ! kill -0 "$1" 2>/dev/null; }

# Ends the script with the message; on the standard error, so that it shows
# from inside a command substitution too (window=$(window_of NAME)).
fail() {
  echo "FAILED: $*" >&2
  echo "the windows shown: $(shown_windows)" >&2
  exit 1
}

# Returns once every program on the display has taken in the keys, clicks and
# window changes sent before and painted what they brought, and the display
# has stopped changing (a blinking caret aside). The argument, a number of
# seconds, is taken and not used: the wait ends on the event.
settle() {
  [ -x "$sync_tool" ] || fail "the display helper $sync_tool is not built"
  local said
  said=$("$sync_tool" settle "$limit") || fail "$said (settling at ${BASH_SOURCE[1]##*/} line ${BASH_LINENO[0]})"
}

# Types the text into the window that has the keyboard. A character that no
# key types gets a key of its own first, and the programs take in the new
# keyboard map before the keys come: a key bound only while it is typed can be
# read by a loaded program after the map has changed back.
type_text() {
  [ -x "$sync_tool" ] || fail "the display helper $sync_tool is not built"
  "$sync_tool" bind-keys "$1" || fail "no key could be bound for the text $1"
  settle
  xdotool type --delay 20 "$1"
}

# click_at WINDOW X Y: one click at (X, Y) of the window, once the programs
# have taken in what came before, so that the window lies where it was put
# and shows what its click will reach.
click_at() {
  settle
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

# take_file_name TITLE NAME: types the name into the file dialog of that title,
# which has the keyboard, and presses Return until the dialog has gone (a
# Return that comes while the dialog's list of matching names shows closes
# only the list). Each Return follows the one before once the program has
# taken it in, so that none reaches the window behind the dialog. The mouse
# pointer is moved off the dialog first: that list, shown under the pointer,
# would take the name it rests on.
take_file_name() {
  local size
  size=$(xdotool getdisplaygeometry)
  xdotool mousemove $((${size% *} - 1)) $((${size#* } - 1))
  type_text "$2"
  took_name() { gone "$1" || { xdotool key Return; settle; return 1; }; }
  wait_until took_name "$1" || fail "the file dialog $1 did not take the name $2"
}

# The visible windows whose name matches the pattern (an extended regular
# expression, matched without regard to case).
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null || true; }
# The visible windows, each as its number and name.
shown_windows() {
  local id
  for id in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
    printf '%s "%s"; ' "$id" "$(xdotool getwindowname "$id" 2>/dev/null)"
  done
}
# Sets `window` to the first visible window of that name; false while there is none.
found() { window=$(visible "$1" | head -1) && [ -n "$window" ]; }
# True while no visible window has that name.
gone() { [ -z "$(visible "$1")" ]; }
# Waits for a window of that name and prints its number.
window_of() {
  local window=
  wait_until found "$1" || fail "no window named $1 showed"
  echo "$window"
}
has_keyboard() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
# The window's size as "WIDTH HEIGHT".
size_of() { xdotool getwindowgeometry "$1" | sed -n 's/^ *Geometry: \([0-9]*\)x\([0-9]*\)$/\1 \2/p'; }

# Pictures, with the screen-picture program the script was given in `picture_tool`.
# picture WINDOW FILE: what the display shows of the window, once the display
# has settled, mouse pointer not included.
picture() {
  settle
  mkdir -p "$(dirname "$2")"
  "$picture_tool" "$1" "$2" || fail "no picture of window $1"
}
# same_pictures A B: true when the two pictures show the same (a caret's
# blink aside); prints how far they differ otherwise.
same_pictures() { "$picture_tool" --compare "$1" "$2"; }
