#!/usr/bin/env bash
# Takes a screenshot of the running editor under a virtual X server.
# Usage: tests/screenshot.sh [output.png] [build folder] [seconds to wait] [-- editor parameters]
# Runs with folders of its own (tests/own-folders.sh), so the user's settings are not touched. Parameters after
# "--" go to the editor (a composition, an input number and a description open that composition).
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=$(realpath -m "${1:-build/marovane-screenshot.png}")
BUILD_DIR=$(realpath "${2:-build}")
WAIT=${3:-4}
PARAMS=()
if [ "${4:-}" = "--" ]; then PARAMS=("${@:5}"); fi
EXE="$BUILD_DIR/src/app/marovane"
[ -x "$EXE" ] || { echo "missing $EXE: build first" >&2; exit 1; }

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
source tests/own-folders.sh
own_folders "$WORK"

export EXE OUT WAIT
QT_QPA_PLATFORM=xcb \
xvfb-run --auto-servernum --server-args="-screen 0 1366x768x24" bash -c '
  "$EXE" "$@" & pid=$!
  sleep "$WAIT"
  ffmpeg -loglevel error -y -f x11grab -video_size 1366x768 -i "$DISPLAY" -frames:v 1 "$OUT"
  kill "$pid"
  wait "$pid" || true
' screenshot "${PARAMS[@]}"
echo "$OUT"
