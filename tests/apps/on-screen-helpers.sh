# Helpers of the scripts that check windows stay on a 1280x1024 screen
# (source it after on-display.sh; it brings display-waits.sh's waits).
source "$(dirname "${BASH_SOURCE[0]}")/display-waits.sh"

screen_width=1280
screen_height=1024

# The window's place and size as "LEFT TOP WIDTH HEIGHT".
geometry_of() {
  xdotool getwindowgeometry "$1" | awk '
    /Position:/ { split($2, p, ","); left = p[1]; top = p[2] }
    /Geometry:/ { split($2, g, "x"); print left, top, g[1], g[2] }'
}
# on_screen WINDOW: the whole window lies on the screen.
on_screen() {
  local left top width height
  read -r left top width height < <(geometry_of "$1")
  [ "$left" -ge 0 ] && [ "$top" -ge 0 ] && [ $((left + width)) -le "$screen_width" ] &&
    [ $((top + height)) -le "$screen_height" ]
}
# open_dialog CAPTION X Y: starts the program (settings written before), then
# clicks the module button at (X, Y) of the main window's page and waits until
# the module's dialog shows with the keyboard; sets `main` and `dialog`.
open_dialog() {
  start "$program"
  main=$(window_of '^Morvapc$')
  click_at "$main" "$2" "$3"
  dialog=$(window_of "^$1\$")
  wait_until has_keyboard "$dialog" || fail "the dialog $1 did not get the keyboard"
}
