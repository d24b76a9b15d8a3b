#!/usr/bin/env bash
# The UI thread's longest wait while a crawl ticker's feed downloads at 2 KB/s and twenty pastes
# are made (bench_feed_ui), two builds interleaved round by round against one local server that
# sends a normal feed of 122 KB at 2 KB/s to every request, and, as the control c, build B with a
# ticker of plain text (what the pastes themselves cost). Prints every run and, per kind, the
# median of the longest gaps with their minimum and maximum.
#
# Usage: bench/app/feed_ui.sh <bench_feed_ui A> <bench_feed_ui B> [rounds (5)] [pastes (20)]
set -euo pipefail
A=$1
B=$2
ROUNDS=${3:-5}
PASTES=${4:-20}
ROOT=$(mktemp -d)
trap 'kill "$SERVER" 2>/dev/null || true; rm -rf "$ROOT"' EXIT
python3 "$(dirname "$0")/../../tests/walkthroughs/slow_feed_server.py" "$ROOT/port" /dev/null 3600 &
SERVER=$!
for _ in $(seq 50); do [ -s "$ROOT/port" ] && break; sleep 0.1; done
URL="http://127.0.0.1:$(cat "$ROOT/port")/lenta.rss"
export no_proxy=127.0.0.1 QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for i in $(seq "$ROUNDS"); do
  for which in a b c; do
    exe=$A; url=$URL
    [ "$which" = b ] && exe=$B
    [ "$which" = c ] && exe=$B && url=-
    line=$(HOME="$ROOT" "$exe" "$url" "$PASTES" 2>/dev/null | grep longest_gap_ms)
    echo "round $i $which $line"
    echo "$which $(echo "$line" | awk '{print $2}')" >>"$ROOT/gaps"
  done
done
for which in a b c; do
  sort -n <(awk -v w="$which" '$1 == w {print $2}' "$ROOT/gaps") | awk -v w="$which" \
    '{v[NR] = $1} END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
      printf "%s: longest gap median %s ms (min %s, max %s) over %d runs\n", w, m, v[1], v[NR], NR}'
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
