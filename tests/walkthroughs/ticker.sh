#!/usr/bin/env bash
# Operator walk-through of the ticker tool under a virtual X server with real X input: three
# tickers added with the tool, by a click on the preview, at "Tamanho" 20, 60 and 100, their
# text with accents and descenders. Each holds its letters whole on the preview; the inspector
# shows its height. Screenshots and the log go to the output folder.
# Usage: tests/walkthroughs/ticker.sh [output folder] [build folder] [display number]
set -euo pipefail
source "$(dirname "$0")/common.sh"
walkthrough_begin ticker 98 "$@"

start_editor 2
CLICK_PAUSE=0.4
# Replaces the value of the edit or spin box at the point.
type_at() { click_at "$1" "$2"; xdotool key ctrl+a; xdotool type --delay 20 "$3"; xdotool key Tab; sleep 0.2; }
# The preview shows the 1920 x 1080 video in 682 x 385 pixels from (269, 122).
click_video() { click_at $((269 + $1 * 682 / 1920)) $((122 + $2 * 385 / 1080)); sleep 1; }

n=1
for entry in "20 150" "60 450" "100 800"; do
  read -r size y <<<"$entry"
  click_at 27 279
  type_at 190 19 "Jogo ágil: Últimas notícias gyp"
  type_at 190 90 "$size"
  click_video 960 "$y"
  sleep 4
  shot "$n-ticker-size-$size.png"
  n=$((n + 1))
done
kill "$pid"
wait "$pid" || true
grep -h "GCScroll" "$OUT/stderr.log" | tail -5 || true
echo "$OUT"
