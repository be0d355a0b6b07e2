#!/usr/bin/env bash
# Both programs on a virtual X display, run as a user without privileges
# (nobody, when the script runs as root), whose settings file cannot be
# written: a read-only morva.ini of the user's own, and a settings folder and
# morva.ini left owned by root (by a run under sudo). File > eXit, typed with
# real keys, brings one error box; Enter answers it and the program ends; the
# settings file is as it was. The box's picture is kept for a person to read
# ("Settings not saved: ", the file and why).
# Usage: settings-unwritable-at-exit.sh MORVAPC MVEDIT SCREEN-PICTURE PICTURES-FOLDER
# Exits 77 (skipped) when the virtual display, xdotool or (as root) setpriv is
# not installed.
set -euo pipefail

morvapc=$(realpath "$1")
mvedit=$(realpath "$2")
picture_tool=$(realpath "$3")
pictures=$(realpath -m "$4")
if [ "$(id -u)" -eq 0 ]; then tools=setpriv; fi
source "$(dirname "$0")/on-display.sh"
source "$(dirname "$0")/display-waits.sh"

# The user the programs run as, and the words that start a program as that user.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  user=$(id -u nobody)
  group=$(id -g nobody)
  as_user=(setpriv --reuid="$user" --regid="$group" --clear-groups)
  # The user reaches the folders of the run, and has a runtime folder of its own.
  chmod 755 "$work"
else
  user=$(id -u)
  group=$(id -g)
fi
runtime="$work/user-runtime"
mkdir -m 700 "$runtime"
chown "$user:$group" "$runtime"

# The error boxes of the program, titled with its name, beside its main window.
program_boxes() { visible "^$title\$" | grep -vx "$main" || true; }
box_shown() { window=$(program_boxes | head -1) && [ -n "$window" ]; }
no_box() { [ -z "$(program_boxes)" ]; }

# exits_after_one_box PROGRAM TITLE MAIN-NAME HOME CASE: starts the program as
# the user with HOME as its settings home, exits it by File > eXit, answers
# the one error box with Enter and waits until the program has ended.
exits_after_one_box() {
  local program=$1 home=$4 case=$5 pid count
  title=$2
  start "${as_user[@]}" env HOME="$home" XDG_CONFIG_HOME="$home" XDG_RUNTIME_DIR="$runtime" "$program"
  pid=${started[-1]}
  main=$(window_of "$3")
  wait_until has_keyboard "$main" || fail "$case: the main window did not get the keyboard"
  open_menu alt+f
  xdotool key x
  wait_until box_shown || fail "$case: no error box came at exit"
  local box=$window
  settle
  count=$(program_boxes | wc -l)
  [ "$count" -eq 1 ] || fail "$case: $count boxes came at exit"
  picture "$box" "$pictures/$case.png"
  wait_until has_keyboard "$box" || fail "$case: the error box did not get the keyboard"
  xdotool key Return
  wait_until ended "$pid" || fail "$case: the program did not end once the box was answered"
}

# settings_home CASE TEXT: a settings home of the user's own whose morva.ini holds TEXT.
settings_home() {
  local home="$work/$1"
  mkdir -p "$home/morva"
  printf "$2" >"$home/morva/morva.ini"
  chown -R "$user:$group" "$home"
  echo "$home"
}

# unchanged HOME TEXT CASE: morva.ini still holds TEXT.
unchanged() {
  printf "$2" >"$work/expected.ini"
  cmp -s "$work/expected.ini" "$1/morva/morva.ini" || fail "$3: morva.ini changed: $(cat -A "$1/morva/morva.ini")"
}

# The analysis program writes its configuration and placement at exit; the
# data editor the font size the file lacks.
morvapc_text='[MainWindow]\r\nPage=2\r\n'
mvedit_text='[Mvedit]\r\nFontFace=Courier New\r\n'

home=$(settings_home morvapc-read-only-file "$morvapc_text")
chmod 444 "$home/morva/morva.ini"
exits_after_one_box "$morvapc" Morvapc '^Morvapc$' "$home" morvapc-read-only-file
unchanged "$home" "$morvapc_text" morvapc-read-only-file
echo "morvapc with a read-only morva.ini showed one box at exit and ended"

home=$(settings_home mvedit-read-only-file "$mvedit_text")
chmod 444 "$home/morva/morva.ini"
exits_after_one_box "$mvedit" Mvedit '^Mvedit [0-9]' "$home" mvedit-read-only-file
unchanged "$home" "$mvedit_text" mvedit-read-only-file
echo "mvedit with a read-only morva.ini showed one box at exit and ended"

if [ "$(id -u)" -ne 0 ]; then
  echo "not root: a settings folder owned by root cannot be made; its part is left out"
  exit 0
fi
home=$(settings_home morvapc-root-folder "$morvapc_text")
chown -R root:root "$home/morva"
chmod 644 "$home/morva/morva.ini"
exits_after_one_box "$morvapc" Morvapc '^Morvapc$' "$home" morvapc-root-folder
unchanged "$home" "$morvapc_text" morvapc-root-folder
[ -z "$(find "$home/morva" -mindepth 1 ! -name morva.ini)" ] || fail "the exit left files in root's settings folder"
echo "morvapc with a settings folder of root's showed one box at exit and ended"
