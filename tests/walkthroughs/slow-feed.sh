#!/usr/bin/env bash
# Operator walk-through of a crawl ticker whose feed server is slow (a normal feed of 122 KB sent
# at 2 KB/s, a minute for the whole), under a virtual X server with real X input: the editor opens
# the sample composition with such a ticker added; the operator selects the lower-third box,
# copies it and pastes it twenty times, 0.7 s apart (each paste makes the generator document
# again and asks for the feed once more), then presses "Fundo..." and chooses a picture, which
# must play behind the composition at once; last, the feed arrives and the crawl shows it.
# Screenshots, the log, its feed lines, the requests the feed server saw and the timing go to the
# output folder.
# Usage: tests/walkthroughs/slow-feed.sh [output folder] [build folder] [display number]
set -euo pipefail
source "$(dirname "$0")/common.sh"
walkthrough_begin slow-feed 92 "$@"
SHOT_DELAY=0.3

# The slow feed server: every request gets the whole feed at 2 KB/s; requests are counted.
PORT_FILE=$WORK/port
tests/walkthroughs/slow_feed_server.py "$PORT_FILE" "$OUT/server-requests.txt" &
SERVER=$!
trap 'kill "$SERVER" 2>/dev/null || true; kill "$XVFB_PID" 2>/dev/null || true; rm -rf "$WORK"' EXIT
for _ in $(seq 50); do [ -s "$PORT_FILE" ] && break; sleep 0.1; done
URL="http://127.0.0.1:$(cat "$PORT_FILE")/lenta.rss"
ffmpeg -loglevel error -y -f lavfi -i color=c=0x2050C0:size=640x360 -frames:v 1 "$WORK/blue.png"

# The sample with a crawl ticker (Scroll 0) fed from that address, above the lower third (the
# pasted boxes land at the top of the picture).
with_ticker tests/data/app/Abertura.xml "$WORK/Abertura.xml" Lenta 100 700 1700 60 "$URL" 0

start_editor 3 "$WORK/Abertura.xml" 1 Abertura
shot 1-composition-opened.png

# The box "GCRectangle1" lies on screen from (375, 448) to (971, 501) (see editing.sh).
xdotool mousemove 920 475 click 1
sleep 0.5
xdotool key ctrl+c
START=$(date +%s%N)
for i in $(seq 20); do
  xdotool mousemove $((420 + (i % 5) * 100)) $((200 + (i / 5) * 40))
  xdotool key ctrl+v
  sleep 0.7
  [ "$i" = 6 ] && shot 2-six-pastes.png
done
shot 3-twenty-pastes.png
echo "the twenty pastes took $((($(date +%s%N) - START) / 1000000)) ms" >"$OUT/timing.txt"

# "Fundo..." in the lower panel, the picture's name typed into the dialog and Enter.
START=$(date +%s%N)
for _ in 1 2 3; do
  xdotool mousemove 636 711 click 1
  sleep 1.5
  xdotool search --name "Selecione Arquivo de Fundo" >/dev/null 2>&1 && break
done
shot 4-background-dialog.png
xdotool type --delay 20 "$WORK/blue.png"
xdotool key Return
sleep 2
shot 5-picture-behind.png
echo "from the first click on Fundo... to the picture's screenshot: $((($(date +%s%N) - START) / 1000000)) ms" \
  >>"$OUT/timing.txt"

# The feed arrives about a minute after the first request; the one download fills every file
# the generations named. Played (the composition's play button), the crawl shows its headlines.
for _ in $(seq 60); do
  grep -q "Manchete" "$WORK"/data/marovane/GC_Temp/*.RSS 2>/dev/null && break
  sleep 2
done
grep -l "Manchete" "$WORK"/data/marovane/GC_Temp/*.RSS 2>/dev/null | wc -l >"$OUT/feed-files-filled.txt"
xdotool mousemove 1129 112 click 1
sleep 6
shot 6-feed-arrived-and-played.png

kill "$pid"
wait "$pid" || true
grep -i "feed\|download" "$OUT/stderr.log" >"$OUT/log-lines.txt" || true
echo "$OUT"
