#!/usr/bin/env bash
# Operator walk-through of the item list and the property inspector under a virtual X server with
# real X input: the editor opens a small composition from its command line, the operator clicks
# the second row of "Objetos da Composição" and the inspector shows that item's rows in
# Portuguese; then the operator clicks the "PosX" value, types a new position and presses Enter.
# Screenshots and the log go to the output folder.
# Usage: tests/walkthroughs/properties.sh [output folder] [build folder] [display number]
set -euo pipefail
source "$(dirname "$0")/common.sh"
walkthrough_begin properties 71 "$@"
cp tests/data/app/Abertura.xml "$WORK/Abertura.xml"

QT_QPA_PLATFORM=xcb \
QT_LOGGING_RULES="marovane.*=true" \
"$EXE" "$WORK/Abertura.xml" 1 Abertura 2>"$OUT/stderr.log" & pid=$!
for _ in $(seq 50); do xdotool search --name "Marovane" >/dev/null 2>&1 && break; sleep 0.2; done
sleep 3 # the auto-start opens the composition half a second after start
shot 1-composition-opened.png

# The window is centred on the 1366 x 768 screen: the list's second row ("GCText1") is at
# (1080, 156).
xdotool mousemove 1080 156 click 1
sleep 1.5
shot 2-second-row-selected.png

# The "PosX" value of the inspector below the list (fourth row, at y 435): a new position
# typed and Enter.
xdotool mousemove 1200 435 click 1
sleep 0.8
xdotool key ctrl+a
xdotool type --delay 30 "640"
xdotool key Return
sleep 1.5
shot 3-posx-edited.png

kill "$pid"
wait "$pid" || true
echo "$OUT"
