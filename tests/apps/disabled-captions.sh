#!/usr/bin/env bash
# The analysis program on a virtual X display, driven by real clicks: MXPLOT's
# plot of a matrix without a graph, and its options (a double click on the
# plot). Their Graph group is disabled, their Vectors group beside it is not:
# the disabled group's caption, check box and button are drawn lighter than
# the enabled one's, as the display shows them.
# Usage: disabled-captions.sh MORVAPC SCREEN-PICTURE PICTURE-RUN EXAMPLES PICTURES-FOLDER
# Exits 77 (skipped) when the virtual display or xdotool is not installed.
set -euo pipefail

program=$(realpath "$1")
picture_tool=$(realpath "$2")
run_tool=$(realpath "$3")
examples=$(realpath "$4")
pictures=$(realpath -m "$5")
source "$(dirname "$0")/on-display.sh"
source "$(dirname "$0")/display-waits.sh"
mkdir -p "$pictures"

cp "$examples/usarrests.qmx" "$work/usarrests.qmx"
# The main window opens on its Graphics page, where MXPLOT's button is second.
printf '[Config]\r\nDefaultDir=%s\r\n[MainWindow]\r\nPage=4\r\n' "$work" >"$XDG_CONFIG_HOME/morva/morva.ini"

open_matrix_plot_options "$work/usarrests.qmx"
# The pointer off the window, so that no control shows as hovered.
xdotool mousemove 0 0
steady "$options" "$pictures/matrix-plot-options.png"

# The Graph group lies at (162, 196), the Vectors group 52 pixels below it,
# each 146 x 50: its caption on its top edge, its Show check box at (10, 20)
# and its Lines... button at (72, 17) within it.
# darkest GROUP-TOP LEFT TOP RIGHT BOTTOM: the luminance of the darkest pixel
# of that box of a group (0 black to 255 white).
darkest() {
  "$run_tool" --darkest "$pictures/matrix-plot-options.png" $((162 + $2)) $(($1 + $3)) $((162 + $4)) $(($1 + $5))
}
parts=("caption:4 0 70 14" "check box text:30 22 68 38" "button text:80 20 130 38")
for part in "${parts[@]}"; do
  name=${part%%:*}
  disabled=$(darkest 196 ${part#*:})
  enabled=$(darkest 248 ${part#*:})
  echo "$name: darkest $enabled enabled, $disabled disabled"
  [ "$enabled" -lt 60 ] || failed_part "the enabled group's $name is not dark ($enabled)"
  [ "$disabled" -gt $((enabled + 60)) ] ||
    failed_part "the disabled group's $name ($disabled) is not drawn lighter than the enabled one's ($enabled)"
done

end_of_parts "picture in $pictures"
echo "the disabled Graph group's caption, check box and button were drawn lighter than the enabled Vectors group's"
