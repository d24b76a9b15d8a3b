#!/usr/bin/env bash
# Operator walk-through under a virtual X server with real X input: the operator presses
# "Fundo...", types the name of a file that is no media and presses Enter: a warning names the
# file and says why (the log has FFmpeg's error). Then a picture is chosen the same way, its path
# typed over the name the dialog fills in (shown selected), and plays behind the composition;
# the file that is no media chosen once more leaves the picture playing and its title above the
# preview. Screenshots and the log go to the output folder.
# Usage: tests/walkthroughs/background.sh [output folder] [build folder]
set -euo pipefail
cd "$(dirname "$0")/../.."
OUT=$(realpath -m "${1:-build/walkthrough-background}")
BUILD_DIR=$(realpath "${2:-build}")
EXE="$BUILD_DIR/src/app/marovane"
[ -x "$EXE" ] || { echo "missing $EXE: build first" >&2; exit 1; }
mkdir -p "$OUT"

# The editor, Qt and xvfb-run keep what they keep in WORK, never in the user's home.
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
source tests/own-folders.sh
own_folders "$WORK"
echo "not a video" >"$WORK/notes.mp4"
ffmpeg -loglevel error -y -f lavfi -i color=c=0x2050C0:size=640x360 -frames:v 1 "$WORK/blue.png"

export EXE OUT WORK
QT_QPA_PLATFORM=xcb \
QT_LOGGING_RULES="marovane.*=true" \
xvfb-run --auto-servernum --server-args="-screen 0 1366x768x24" bash -c '
  shot() { ffmpeg -loglevel error -y -f x11grab -video_size 1366x768 -i "$DISPLAY" -frames:v 1 "$OUT/$1"; }
  "$EXE" 2>"$OUT/stderr.log" & pid=$!
  # The window is centred on the 1366 x 768 screen; wait until it is mapped.
  for _ in $(seq 50); do xdotool search --name "Marovane" >/dev/null 2>&1 && break; sleep 0.2; done
  sleep 2
  choose() {
    # "Fundo..." in the lower panel, then the file name typed into the dialog and Enter. A
    # completion list left open by the last dialog takes the first click, as on a desktop.
    for _ in 1 2 3; do
      xdotool mousemove 636 711 click 1
      sleep 1.5
      xdotool search --name "Selecione Arquivo de Fundo" >/dev/null 2>&1 && break
    done
    shot "$2"
    xdotool type --delay 20 "$1"
    xdotool key Return
    sleep 2.5
  }
  choose "$WORK/notes.mp4" 1-dialog.png
  shot 2-after-no-media.png
  xdotool key Return
  sleep 1
  choose "$WORK/blue.png" 3-dialog-again.png
  shot 4-picture-behind.png
  choose "$WORK/notes.mp4" 5-dialog-over-the-picture.png
  shot 6-warning-over-the-picture.png
  xdotool key Return
  sleep 1.5
  shot 7-picture-stays.png
  kill "$pid"
  wait "$pid" || true
'
grep -h "marovane.video\|notes.mp4" "$OUT/stderr.log" || true
echo "$OUT"
