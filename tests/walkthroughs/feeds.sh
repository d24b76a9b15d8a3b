#!/usr/bin/env bash
# Operator walk-through of a vertical ticker whose feed server takes the connection and never
# answers, under a virtual X server with real X input: the editor opens the sample composition
# with such a ticker added from its command line (the opening waits for the feed a few seconds
# at most); then, within the minute, the operator selects the lower-third box with a click,
# copies it and pastes it twice: each paste makes the whole generator document again, and shows
# at once. Screenshots, the log and its feed lines go to the output folder.
# Usage: tests/walkthroughs/feeds.sh [output folder] [build folder] [display number]
set -euo pipefail
source "$(dirname "$0")/common.sh"
walkthrough_begin feeds 91 "$@"
SHOT_DELAY=0.3

# A server that takes connections (the system completes them) and never reads nor answers.
PORT_FILE=$WORK/port
python3 - "$PORT_FILE" <<'PY' &
import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(16)
open(sys.argv[1], "w").write(str(s.getsockname()[1]))
time.sleep(600)
PY
SILENT=$!
trap 'kill "$SILENT" 2>/dev/null || true; kill "$XVFB_PID" 2>/dev/null || true; rm -rf "$WORK"' EXIT
for _ in $(seq 50); do [ -s "$PORT_FILE" ] && break; sleep 0.1; done
URL="http://127.0.0.1:$(cat "$PORT_FILE")/noticias.rss"

# The sample with a vertical ticker (Scroll 1) fed from that address on the right of the picture.
with_ticker tests/data/app/Abertura.xml "$WORK/Abertura.xml" Noticias 1300 100 560 300 "$URL" 1

XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/runtime" QT_QPA_PLATFORM=xcb \
QT_LOGGING_RULES="marovane.*=true" \
"$EXE" "$WORK/Abertura.xml" 1 Abertura 2>"$OUT/stderr.log" & pid=$!
for _ in $(seq 50); do xdotool search --name "Marovane" >/dev/null 2>&1 && break; sleep 0.2; done
# The auto-start opens the composition half a second after start; its generation waits up to
# 5 s for the feed.
sleep 8
shot 1-composition-opened.png

# The window is centred on the 1366 x 768 screen; the box "GCRectangle1" lies on screen from
# (375, 448) to (971, 501) (see editing.sh).
xdotool mousemove 920 475 click 1
shot 2-box-selected.png
xdotool key ctrl+c
xdotool mousemove 560 220
START=$(date +%s%N)
xdotool key ctrl+v
shot 3-pasted-at-once.png
xdotool mousemove 560 380
xdotool key ctrl+v
shot 4-pasted-again.png
echo "the two pastes and their screenshots took $((($(date +%s%N) - START) / 1000000)) ms" \
  >"$OUT/timing.txt"

kill "$pid"
wait "$pid" || true
grep -i "feed\|download" "$OUT/stderr.log" >"$OUT/log-lines.txt" || true
echo "$OUT"
