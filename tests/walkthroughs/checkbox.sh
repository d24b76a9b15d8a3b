#!/usr/bin/env bash
# Operator walk-through of the inspector's Boolean rows under a virtual X server with real X
# input: the editor opens a small composition from its command line and the operator clicks the
# second row of "Objetos da Composição", a text whose "Negrito" and "Sombra" are ticked and whose
# "Itálico" is not: the inspector shows an empty box for the unticked row and a marked one for the
# ticked rows. Then the operator clicks the "Sombra" value, which turns it off (the cell stays
# selected), and clicks it again to turn it back on. Screenshots and the log go to the output
# folder.
# Usage: tests/walkthroughs/checkbox.sh [output folder] [build folder] [display number]
set -euo pipefail
source "$(dirname "$0")/common.sh"
walkthrough_begin checkbox 118 "$@"
cp tests/data/app/Abertura.xml "$WORK/Abertura.xml"

# inspector <shot>: the inspector's lower rows of that screenshot, three times as large, beside it.
inspector() {
  ffmpeg -loglevel error -y -i "$OUT/$1" -vf "crop=262:200:1033:490,scale=iw*3:ih*3:flags=neighbor" \
    "$OUT/${1%.png}-inspector.png"
}

start_editor 3 "$WORK/Abertura.xml" 1 Abertura # the auto-start opens it half a second after start
shot 1-composition-opened.png

# The list's second row ("GCText1") is at (1080, 156) on the 1366 x 768 screen.
xdotool mousemove 1080 156 click 1
sleep 1.5
shot 2-text-selected.png

# The wheel over the inspector scrolls its grid to the last rows, the Boolean ones among them.
xdotool mousemove 1190 500 click --repeat 6 --delay 100 5
sleep 1
shot 3-boolean-rows.png
inspector 3-boolean-rows.png

# The "Sombra" value (at y 621): a click turns it off, and the cell stays selected; a second
# click turns it back on.
xdotool mousemove 1190 621 click 1
sleep 1
shot 4-sombra-off.png
inspector 4-sombra-off.png
xdotool mousemove 1190 621 click 1
sleep 1
shot 5-sombra-on.png
inspector 5-sombra-on.png

kill "$pid"
wait "$pid" || true
echo "$OUT"
