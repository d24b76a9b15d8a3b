#!/usr/bin/env bash
# Operator walk-through of the composition files under a virtual X server with real X input:
# the sample composition opened through "Abrir" (the open dialog answered by typing its path),
# a full-HD file chosen with "Fundo..." played behind it (its completion list gone with the
# dialog), the composition played and stopped, the picture tool's dialog looked at and
# cancelled, a rectangle added with its tool and a click on the preview, the composition saved under a new
# name (the save dialog answered), cleared with "Limpar" and its question, and opened again.
# Screenshots, the log and the saved files' listing go to the output folder.
# Usage: tests/walkthroughs/files.sh [output folder] [build folder] [display number]
set -euo pipefail
source "$(dirname "$0")/common.sh"
walkthrough_begin files 95 "$@"
SAMPLE="$(pwd)/tests/data/app/Abertura.xml"
mkdir -p "$WORK/projetos"
cp "$SAMPLE" "$WORK/projetos/Abertura.xml"
# A full-HD clip of ten seconds with moving content, for "Fundo...".
CLIP="$WORK/fundo 1080.mkv"
ffmpeg -loglevel error -y -nostdin -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=10 \
  -c:v mpeg4 -q:v 5 "$CLIP"
printf '[marovane]\r\nSavePath=%s\r\n' "$WORK/projetos" >"$WORK/data/marovane/marovane.sav"

start_editor 2
# The preview shows the 1920 x 1080 video in 682 x 385 pixels from (269, 122).
click_video() { click_at $((269 + $1 * 682 / 1920)) $((122 + $2 * 385 / 1080)); sleep 1; }
ABRIR=(1015 23); SALVAR=(1093 23); LIMPAR=(1178 23)
PLAY=(1066 79); RESTART=(1105 79); FUNDO=(573 677); RECTANGLE_TOOL=(27 237)
IMAGE_TOOL=(27 153); GUIDE_COLOUR=(890 677)

# "Abrir": the dialog starts in the compositions folder; the sample is chosen.
click_at "${ABRIR[@]}"
sleep 1
shot 1-open-dialog.png
answer_dialog "$WORK/projetos/Abertura.xml"
shot 2-opened.png

# "Fundo...": the file's path typed shows the completion list over the dialog; Enter chooses
# it, and the list goes with the dialog. The full-HD file plays behind the composition.
click_at "${FUNDO[@]}"
sleep 1
xdotool key ctrl+a
xdotool type --delay 15 "$CLIP"
sleep 1
shot 3a-background-dialog.png
xdotool key Return
sleep 3
shot 3-over-the-file.png

# Played (its items come in on their times), then stopped: every item shows. The first click
# after the background dialog is the play button's.
click_at "${PLAY[@]}"
sleep 1
shot 4-playing-1s.png
sleep 3
shot 5-playing-4s.png
click_at "${RESTART[@]}"
sleep 1
shot 6-stopped.png

# The picture tool's dialog, opened by a click on the preview, starts in a folder that exists
# (the documents folder when this machine has one, else the home folder); cancelled.
click_at "${IMAGE_TOOL[@]}"
click_video 960 540
sleep 1
shot 7a-picture-dialog.png
xdotool key Escape
sleep 1
# The safe-area colour list dropped down, then closed.
click_at "${GUIDE_COLOUR[@]}"
sleep 0.5
shot 7b-colour-list.png
xdotool key Escape
sleep 0.5

# A rectangle added with its tool at the top left of the video.
click_at "${RECTANGLE_TOOL[@]}"
click_video 400 250
shot 7-rectangle-added.png

# "Salvar": the dialog shows the current file's name; a new name is typed.
click_at "${SALVAR[@]}"
sleep 1
shot 8-save-dialog.png
answer_dialog "$WORK/projetos/Abertura com faixa.xml"
sleep 1
ls -l "$WORK/projetos" >"$OUT/saved-files.txt"
cp "$WORK/projetos/Abertura com faixa.jpg" "$OUT/9-thumbnail.jpg" || true
shot 9-saved.png

# "Limpar": the question, answered Yes with Enter; the composition is empty.
click_at "${LIMPAR[@]}"
sleep 0.5
shot 10-clear-question.png
xdotool key Return
sleep 1
shot 11-cleared.png

# "Abrir" again: the saved composition comes back with the rectangle.
click_at "${ABRIR[@]}"
answer_dialog "$WORK/projetos/Abertura com faixa.xml"
sleep 1
shot 12-reopened.png

kill "$pid"
wait "$pid" || true
echo "$OUT"
