#!/usr/bin/env bash
# Operator walk-through of the item list and the property inspector under a virtual X server with
# real X input: the editor opens a small composition from its command line, the operator clicks
# the second row of "Objetos da Composição" and the inspector shows that item's rows in
# Portuguese; then the operator clicks the "PosX" value, types a new position and presses Enter.
# Screenshots and the log go to the output folder.
# Usage: tests/walkthroughs/properties.sh [output folder] [build folder] [display number]
set -euo pipefail
cd "$(dirname "$0")/../.."
OUT=$(realpath -m "${1:-build/walkthrough-properties}")
BUILD_DIR=$(realpath "${2:-build}")
DISPLAY_NUMBER="${3:-71}"
EXE="$BUILD_DIR/src/app/marovane"
[ -x "$EXE" ] || { echo "missing $EXE: build first" >&2; exit 1; }
mkdir -p "$OUT"

WORK=$(mktemp -d)
mkdir -p "$WORK/data" "$WORK/runtime"
chmod 700 "$WORK/runtime"
cp tests/data/app/Abertura.xml "$WORK/Abertura.xml"

Xvfb ":$DISPLAY_NUMBER" -screen 0 1366x768x24 -nolisten tcp >"$OUT/xvfb.log" 2>&1 &
XVFB_PID=$!
trap 'kill "$XVFB_PID" 2>/dev/null || true; rm -rf "$WORK"' EXIT
export DISPLAY=":$DISPLAY_NUMBER"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

shot() { ffmpeg -loglevel error -y -f x11grab -video_size 1366x768 -i "$DISPLAY" -frames:v 1 "$OUT/$1"; }

XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/runtime" QT_QPA_PLATFORM=xcb \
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
