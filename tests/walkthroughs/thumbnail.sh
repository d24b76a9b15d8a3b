#!/usr/bin/env bash
# Operator walk-through of a save while nothing plays, under a virtual X server with real X
# input: a background file that does not open is chosen with "Fundo..." (no frame comes any
# more), the sample composition is opened through "Abrir" beside a thumbnail of another
# composition, a rectangle is added with its tool and the composition saved with "Salvar". The
# thumbnail written is the saved composition itself; it is copied (and converted to PNG) into
# the output folder with the screenshots and the log.
# Usage: tests/walkthroughs/thumbnail.sh [output folder] [build folder] [display number]
set -euo pipefail
source "$(dirname "$0")/common.sh"
walkthrough_begin thumbnail 116 "$@"
SAMPLE="$(pwd)/tests/data/app/Abertura.xml"
mkdir -p "$WORK/projetos"
cp "$SAMPLE" "$WORK/projetos/Abertura.xml"
# The thumbnail the file had before: a picture of another composition (green with a caption).
ffmpeg -loglevel error -y -nostdin -f lavfi -i color=c=green:size=1920x1080 -frames:v 1 \
  "$WORK/projetos/Abertura.jpg"
# A background that does not open: not a video at all.
BROKEN="$WORK/fundo quebrado.mp4"
printf 'isto não é um vídeo\n' >"$BROKEN"
printf '[marovane]\r\nSavePath=%s\r\n' "$WORK/projetos" >"$WORK/data/marovane/marovane.sav"

start_editor 2
click_video() { click_at $((269 + $1 * 682 / 1920)) $((122 + $2 * 385 / 1080)); sleep 1; }
ABRIR=(1015 23); SALVAR=(1093 23); FUNDO=(573 677); RECTANGLE_TOOL=(27 237)

# "Fundo...": the broken file is chosen; from now on no frame comes.
click_at "${FUNDO[@]}"
sleep 1
xdotool key ctrl+a
xdotool type --delay 15 "$BROKEN"
xdotool key Return
sleep 3
shot 1-broken-background.png

click_at "${ABRIR[@]}"
answer_dialog "$WORK/projetos/Abertura.xml"
sleep 1
click_at "${RECTANGLE_TOOL[@]}"
click_video 400 250
shot 2-rectangle-added.png

click_at "${SALVAR[@]}"
sleep 1
answer_dialog "$WORK/projetos/Abertura.xml"
sleep 3
shot 3-saved.png
ls -l "$WORK/projetos" >"$OUT/saved-files.txt"
cp "$WORK/projetos/Abertura.jpg" "$OUT/4-thumbnail.jpg"
ffmpeg -loglevel error -y -nostdin -i "$OUT/4-thumbnail.jpg" -vf scale=960:-1 "$OUT/4-thumbnail.png"

kill "$pid"
wait "$pid" || true
echo "$OUT"
