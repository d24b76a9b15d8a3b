#!/usr/bin/env bash
# Operator walk-through of the names the file dialogs fill in, under a virtual X server with
# real X input: each time "Abrir", "Salvar" and "Fundo..." open, the name they fill in shows
# selected with the focus in its box, and the full path the operator types (no key pressed
# before) replaces it: the composition opened, saved twice under new names, opened again, and
# two backgrounds chosen one after the other. Screenshots, the log and the saved files' listing
# go to the output folder.
# Usage: tests/walkthroughs/names.sh [output folder] [build folder] [display number]
set -euo pipefail
source "$(dirname "$0")/common.sh"
walkthrough_begin names 97 "$@"
mkdir -p "$WORK/projetos"
cp "$(pwd)/tests/data/app/Abertura.xml" "$WORK/projetos/Abertura.xml"
ffmpeg -loglevel error -y -f lavfi -i color=c=0x2050C0:size=640x360 -frames:v 1 "$WORK/azul.png"
ffmpeg -loglevel error -y -f lavfi -i color=c=0x20A040:size=640x360 -frames:v 1 "$WORK/verde.png"
printf '[marovane]\r\nSavePath=%s\r\n' "$WORK/projetos" >"$WORK/data/marovane/marovane.sav"

start_editor 2
ABRIR=(1015 23); SALVAR=(1093 23); FUNDO=(573 677)
# Opens the dialog with the button, shows it, types the path and presses Enter.
type_into_dialog() {
  click_at "$1" "$2"
  sleep 1.5
  shot "$3"
  xdotool type --delay 15 "$4"
  sleep 0.5
  xdotool key Return
  sleep 2
}

type_into_dialog "${ABRIR[@]}" 1-open-dialog.png "$WORK/projetos/Abertura.xml"
shot 2-opened.png
type_into_dialog "${SALVAR[@]}" 3-save-dialog.png "$WORK/projetos/copia 1.xml"
type_into_dialog "${SALVAR[@]}" 4-save-dialog-again.png "$WORK/projetos/copia 2.xml"
shot 5-saved-twice.png
type_into_dialog "${ABRIR[@]}" 6-open-dialog-again.png "$WORK/projetos/Abertura.xml"
shot 7-opened-again.png
type_into_dialog "${FUNDO[@]}" 8-background-dialog.png "$WORK/azul.png"
type_into_dialog "${FUNDO[@]}" 9-background-dialog-again.png "$WORK/verde.png"
shot 10-green-behind.png
ls -1 "$WORK/projetos" | tee "$OUT/saved.txt"
kill "$pid"
wait "$pid" || true
echo "$OUT"
