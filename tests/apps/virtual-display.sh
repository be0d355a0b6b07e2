#!/usr/bin/env bash
# Runs a command on a virtual X display of its own, 1024x768 in 24-bit
# colour (MORVA_SCREEN, WIDTHxHEIGHTxDEPTH, gives another size), whose keys
# never repeat: a typing tool that a loaded machine holds up between a key's
# press and its release would otherwise type the key again. The server never
# resets: by default it resets when its last client leaves, and closes then a
# program's connection that is still being set up (a program starting while
# a script's look at the windows ends), which fails to start. The X
# server picks a free display number itself and says which, so
# runs started together (ctest -j, or other programs' displays beside them)
# never race for one. Returns the command's exit status; the display ends
# with it. A TERM, INT or HUP is passed on to the command, whose own traps
# then stop what it started, and the display ends after it.
# Usage: virtual-display.sh COMMAND [ARGUMENT...]
set -u

log=$(mktemp)
server=
stop_server() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
  fi
  rm -f "$log"
}
trap stop_server EXIT
trap 'exit 143' TERM INT HUP

# The server writes its display number on its standard output once clients
# can connect; it takes the first number whose socket no other server holds.
coproc SERVER { exec Xvfb -displayfd 1 -screen 0 "${MORVA_SCREEN:-1024x768x24}" -r -noreset -nolisten tcp 2>"$log"; }
server=$SERVER_PID
number=
read -r number <&"${SERVER[0]}"
if [ -z "$number" ]; then
  echo "the virtual display did not start:" >&2
  cat "$log" >&2
  exit 1
fi
# The server's messages are wanted only when it does not start.
rm -f "$log"

DISPLAY=":$number" "$@" &
command=$!
trap 'kill -TERM "$command" 2>/dev/null' TERM INT HUP
while :; do
  wait "$command"
  status=$?
  kill -0 "$command" 2>/dev/null || break
done
exit "$status"
