#!/usr/bin/env bash
# CPU of the real editor while it shows a still background (the checkerboard) under a static
# composition, for two builds run in turn under a virtual X server: each editor starts with
# tests/data/app/Abertura.xml from its command line, settles for 4 s, then `perf stat` counts its
# task clock for 15 s. Prints one line per run: the build, the run and the % of one core.
# Usage: bench/app/still_cpu.sh <editor A> <editor B> [rounds] [display number]
set -euo pipefail
cd "$(dirname "$0")/../.."
A=$(realpath "$1")
B=$(realpath "$2")
ROUNDS=${3:-3}
DISPLAY_NUMBER=${4:-75}

WORK=$(mktemp -d)
Xvfb ":$DISPLAY_NUMBER" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
trap 'kill "$XVFB_PID" 2>/dev/null || true; rm -rf "$WORK"' EXIT
export DISPLAY=":$DISPLAY_NUMBER"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

measure() {
  local exe=$1 run=$2 label=$3
  rm -rf "$WORK/data" "$WORK/runtime"
  mkdir -p "$WORK/data" "$WORK/runtime"
  chmod 700 "$WORK/runtime"
  cp tests/data/app/Abertura.xml "$WORK/Abertura.xml"
  XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/runtime" QT_QPA_PLATFORM=xcb \
    "$exe" "$WORK/Abertura.xml" 1 Abertura >/dev/null 2>&1 &
  local pid=$!
  sleep 4
  local ms
  ms=$(perf stat -x, -e task-clock -p "$pid" -- sleep 15 2>&1 | awk -F, '/task-clock/ {print $1}')
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v l="$label" -v r="$run" -v ms="$ms" 'BEGIN { printf "%s run %d: %.1f %% of one core\n", l, r, ms / 150.0 }'
}

for r in $(seq "$ROUNDS"); do
  measure "$A" "$r" "A ($1)"
  measure "$B" "$r" "B ($2)"
done
