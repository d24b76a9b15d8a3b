#!/usr/bin/env bash
# Operator walk-through under a virtual X server with real X input: the editor starts with
# "Iniciar Auto" on and a full-HD file as the last source, so that file plays at once with the
# safe-area guide over it and the position bar moving. The operator then opens the format list
# and closes it again, and ticks "Safe Area" off and on. Screenshots and the log go to the output
# folder.
# Usage: tests/walkthroughs/playback.sh [output folder] [build folder] [display number]
set -euo pipefail
source "$(dirname "$0")/common.sh"
walkthrough_begin playback 73 "$@"

# A full-HD clip of ten seconds with moving content.
CLIP="$WORK/Abertura 1080.mkv"
ffmpeg -loglevel error -y -nostdin -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=10 \
  -c:v mpeg4 -q:v 5 "$CLIP"
# The settings the operator left last time: start the last file automatically, the guide on.
printf '[marovane]\r\nIniciarAuto=1\r\nUltimoArqReader=%s\r\nUseSafeArea=1\r\nColorSafeArea=clWhite\r\n' \
  "$CLIP" >"$WORK/data/marovane/marovane.sav"

# The auto-start fires half a second after start-up; let the file play a few seconds.
start_editor 4
shot 1-playing.png

# The format list: the operator clicks it; the open list shows the formats, the current one marked.
# Its place comes from the window's geometry as placed on this screen (FORMAT_X, FORMAT_Y from the
# caller override it).
echo "window at $X,$Y size ${WIDTH}x$HEIGHT" >"$OUT/geometry.txt"
FORMAT_X=${FORMAT_X:-$((X + 447))}
FORMAT_Y=${FORMAT_Y:-$((Y + HEIGHT - 22))}
xdotool mousemove "$FORMAT_X" "$FORMAT_Y" click 1
sleep 1
shot 2-format-list.png
xdotool key Escape
sleep 1.5
shot 3-later.png

# "Safe Area" off: the guide leaves the next frame; on again: it comes back.
SAFE_X=${SAFE_X:-$((X + 748))}
xdotool mousemove "$SAFE_X" "$FORMAT_Y" click 1
sleep 1
shot 4-safe-area-off.png
xdotool mousemove "$SAFE_X" "$FORMAT_Y" click 1
sleep 1
shot 5-safe-area-on.png

kill "$pid"
wait "$pid" || true
grep -h "marovane\." "$OUT/stderr.log" | head -20 || true
echo "$OUT"
