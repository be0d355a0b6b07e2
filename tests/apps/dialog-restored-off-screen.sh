#!/usr/bin/env bash
# The analysis program on a virtual 1280x1024 display, driven by real clicks
# and keys: MDSCALE's dialog, saved at y = 700 (its 561 pixels would end
# below the screen), opens whole on the screen, and a click on its Compute
# button runs the module (the listing shows).
# Usage: dialog-restored-off-screen.sh MORVAPC SCREEN-PICTURE FIXTURES PICTURES-FOLDER
# Exits 77 (skipped) when the virtual display or xdotool is not installed.
set -euo pipefail

program=$(realpath "$1")
picture_tool=$(realpath "$2")
fixtures=$(realpath "$3")
pictures=$(realpath -m "$4")
export MORVA_SCREEN=1280x1024x24
source "$(dirname "$0")/on-display.sh"
source "$(dirname "$0")/on-screen-helpers.sh"

cp "$fixtures/general/distances.qmx" "$work/distances.qmx"
printf '[Config]\r\nDefaultDir=%s\r\n[MainWindow]\r\nPage=3\r\n[WinPos]\r\nDialogF=0 1 -1 -1 -1 -1 300 700 730 1261 \r\n' \
  "$work" >"$XDG_CONFIG_HOME/morva/morva.ini"

# MD Scale, the sixth button of the Ordination page.
open_dialog Mdscale 331 197
wait_until on_screen "$dialog" || fail "the dialog lies off the screen: $(geometry_of "$dialog")"
read -r left top width height < <(geometry_of "$dialog")
[ "$left" -eq 300 ] || fail "the dialog moved sideways, to $left, though it fitted across"
[ "$height" -ge 500 ] || fail "the dialog is only $height pixels high"
steady "$dialog" "$pictures/dialog-restored-off-screen.png"

# The input file typed in the first row; Compute in the bottom panel.
xdotool mousemove --window "$dialog" 300 51 click 1
xdotool type --delay 20 "$work/distances.qmx"
xdotool key Tab
click_at "$dialog" 50 $((height - 57))
wait_until found '^Report listing$' || fail "a click on Compute did not run the module"
echo "the dialog saved at y = 700 opens at $left,$top, ${width}x$height, on the screen, and Compute runs it; picture in $pictures"
