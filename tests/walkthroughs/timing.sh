#!/usr/bin/env bash
# Operator walk-through of the composition timing under a virtual X server with real X input: the
# editor opens a small composition from its command line (the checkerboard plays behind it) in
# which the second headline starts 3 s after the others. The operator selects the box, presses
# Play: the selection frame goes, the late headline disappears, the clock runs, and the headline
# comes in at 3 s; Restart shows everything again and sets the clock back to "0:00:00.0".
# Screenshots of every step and the log go to the output folder.
# Usage: tests/walkthroughs/timing.sh [output folder] [build folder] [display number]
set -euo pipefail
source "$(dirname "$0")/common.sh"
walkthrough_begin timing 117 "$@"
# The third item (the second headline) starts at 3000 ms: CGStart and its time-of-day mirror
# CGStartTime (read after it, in days).
python3 - "$WORK/Abertura.xml" <<'PY'
import re, sys
text = open("tests/data/app/Abertura.xml", encoding="latin-1", newline="").read()
head, sep, tail = text.partition('<Item0002 ')
tail = re.sub(r'(<data name="CGStart" type="Int64">)0<', r'\g<1>3000<', tail, count=1)
tail = re.sub(r'(<data name="CGStartTime" type="Double">)0<', r'\g<1>%r<' % (3 / 86400), tail,
              count=1)
open(sys.argv[1], "w", encoding="latin-1", newline="").write(head + sep + tail)
PY
grep -c '>3000<' "$WORK/Abertura.xml" >/dev/null

QT_QPA_PLATFORM=xcb \
QT_LOGGING_RULES="marovane.*=true" \
"$EXE" "$WORK/Abertura.xml" 1 Abertura 2>"$OUT/stderr.log" & pid=$!
for _ in $(seq 50); do xdotool search --name "Marovane" >/dev/null 2>&1 && break; sleep 0.2; done
sleep 4 # the auto-start opens the composition half a second after start
shot 1-composition-opened.png

# The box "GCRectangle1" selected with a click (the window is centred on the 1366 x 768 screen).
xdotool mousemove 920 475 click 1
sleep 0.8
shot 2-box-selected.png

# Play (the button above the item list); PLAY_X, PLAY_Y and RESTART_X override its place.
PLAY_X=${PLAY_X:-1129}
PLAY_Y=${PLAY_Y:-113}
RESTART_X=${RESTART_X:-1168}
xdotool mousemove "$PLAY_X" "$PLAY_Y" click 1
sleep 1
shot 3-playing-before-3s.png
sleep 3
shot 4-playing-after-3s.png

# Restart: every item shown at once, the clock back at zero.
xdotool mousemove "$RESTART_X" "$PLAY_Y" click 1
sleep 1
shot 5-restarted.png

kill "$pid"
wait "$pid" || true
grep -h "marovane\." "$OUT/stderr.log" | head -20 || true
echo "$OUT"
