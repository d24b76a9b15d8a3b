#!/usr/bin/env bash
# Operator walk-through of dates and text files under a virtual X server with real X input: the
# operator adds a special text with the macro "ddmmyyyy" (chosen from the macro list with the
# keys) and a ticker whose text is the name of a news file written as Linux writes text (UTF-8
# without a byte-order mark), then a second ticker from the same lines in Windows-1252. The
# preview shows today's date day first and the accents of both files ("São Paulo", "Ação").
# Screenshots and the log go to the output folder.
# Usage: tests/walkthroughs/dates-and-texts.sh [output folder] [build folder] [display number]
set -euo pipefail
source "$(dirname "$0")/common.sh"
walkthrough_begin dates-and-texts 128 "$@"
SHOT_DELAY=0.8
printf 'São Paulo: Ação às 18h\n' >"$WORK/noticias-utf8.txt"
printf 'S\xe3o Paulo: A\xe7\xe3o \xe0s 18h (1252)\r\n' >"$WORK/noticias-1252.txt"
date -u +'the machine date: %d/%m/%Y (day/month/year)' >"$OUT/date.txt"

# The checkerboard plays: the preview takes the video's proportions.
start_editor 2
CLICK_PAUSE=0.4
type_at() { click_at "$1" "$2"; xdotool key ctrl+a; xdotool type --delay 20 "$3"; xdotool key Tab; sleep 0.2; }
# The preview shows the 1920 x 1080 video in 682 x 385 pixels from (269, 122).
click_video() { click_at $((269 + $1 * 682 / 1920)) $((122 + $2 * 385 / 1080)); sleep 1; }

# The special text tool (third in the column); its macro list replaces the text box. The list
# is opened with a click, "ddmmyyyy" picked with the keys (the third entry), and the text is
# placed at the upper left of the video, 60 pixels high.
click_at 27 111
click_at 190 19
sleep 0.5
shot 1-macro-list-open.png
xdotool key Down Down Return
sleep 0.3
type_at 190 90 60
shot 2-ddmmyyyy-chosen.png
click_video 200 150
sleep 1
shot 3-date-added.png

# A ticker fed from the UTF-8 file: the text tool brings the text box back (the ticker tool
# leaves the page as it was), the file's name is typed in it and the ticker placed low.
# Tickers are 30 pixels high here, to fit their band.
click_at 27 69
click_at 27 279
type_at 190 19 "$WORK/noticias-utf8.txt"
type_at 190 90 30
click_video 960 800
sleep 2
shot 4-ticker-utf8.png

# A second ticker from the Windows-1252 file, below the first (a new item puts the selection
# tool down: the ticker tool is taken again).
click_at 27 279
type_at 190 19 "$WORK/noticias-1252.txt"
click_video 960 960
sleep 4
shot 5-both-tickers.png

kill "$pid"
wait "$pid" || true
grep -h "marovane\." "$OUT/stderr.log" | head -20 || true
echo "$OUT"
