#!/usr/bin/env bash
# The shared set-up's settle on a virtual X display: it returns once the
# program has taken in what came, it does not return while the program is
# stopped (a program that has not taken in a click is never called settled),
# and it then fails at its limit naming the window that did not paint.
# Usage: settle-waits-for-program.sh PATH-TO-MORVAPC
# Exits 77 (skipped) when the virtual display or xdotool is not installed.
set -euo pipefail

program=$(realpath "$1")
source "$(dirname "$0")/on-display.sh"

start "$program"
pid=${started[-1]}
main=$(window_of '^Morvapc$')
settle

kill -STOP "$pid"
stopped_at=$SECONDS
said=$("$sync_tool" settle 3) && fail "settle returned while the program was stopped"
[ $((SECONDS - stopped_at)) -ge 3 ] || fail "settle gave up before its limit: $said"
[[ "$said" == *"window $main "*"did not paint"* ]] || fail "the message does not name the main window: $said"
kill -CONT "$pid"
settle
echo "settle waited for the program and named the window that did not paint"
