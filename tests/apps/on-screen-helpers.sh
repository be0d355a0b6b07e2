# Helpers of the scripts that check windows stay on a 1280x1024 screen
# (source it after on-display.sh).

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
# steady_picture WINDOW FILE: a picture of the window once two in a row are
# the same (it has painted what it shows).
steady_picture() {
  local previous
  previous="$(dirname "$2")/.$(basename "$2").previous.png"
  picture "$1" "$previous"
  steady() {
    picture "$1" "$2"
    same_pictures "$previous" "$2" >/dev/null && return 0
    cp "$2" "$previous"
    return 1
  }
  wait_until steady "$1" "$2" || fail "the window $1 kept changing"
  rm -f "$previous"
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
