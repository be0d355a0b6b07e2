# The bells the programs ring on the display, for the scripts that check a
# refusal beeps (source it after on-display.sh, with `bell_tool` set to the
# bell-watch program). It starts the watch at once.

bell_log="$work/bells"
start "$bell_tool" watch "$bell_log"
wait_until test -f "$bell_log" || fail "the bell watch did not start"

# Prints how many bells the programs have rung so far, every one they rang
# for what was sent before counted: once the display has settled, a mark bell
# is rung and noted after them.
bells_rung() {
  settle
  local marks
  marks=$(grep -c '^mark$' "$bell_log" || true)
  "$bell_tool" mark || fail "no mark bell could be rung"
  marked() { [ "$(grep -c '^mark$' "$bell_log" || true)" -gt "$1" ]; }
  wait_until marked "$marks" || fail "the bell watch did not note the mark bell"
  grep -c '^bell$' "$bell_log" || true
}
# expect_bells N WHEN: the programs have rung N bells so far (WHEN names the
# step for the failure's message).
expect_bells() {
  local rung
  rung=$(bells_rung)
  [ "$rung" -eq "$1" ] || fail "$rung bells rang, not $1, $2"
}
