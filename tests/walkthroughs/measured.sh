#!/usr/bin/env bash
# Operator walk-through of what is saved being what the operator sees, under a virtual X server
# with real X input: the sample composition opens from the command line (its texts were saved
# without a box and are measured on opening); the operator clicks the headline, types a font size
# of 80 in the inspector, undoes and redoes it, saves the composition under a new name (its
# thumbnail is kept beside the screenshots), clears it with "Limpar" and opens it again, clicks
# the headline once more; then selects the box behind it with a right click (the preview's menu
# opens and is closed with Escape) and grows it with two notches of the wheel, the inspector
# following each step. Screenshots, the thumbnail and the log go to the output folder.
# Usage: tests/walkthroughs/measured.sh [output folder] [build folder] [display number]
set -euo pipefail
source "$(dirname "$0")/common.sh"
walkthrough_begin measured 98 "$@"
SHOT_DELAY=0.8
mkdir -p "$WORK/projetos"
cp tests/data/app/Abertura.xml "$WORK/projetos/Abertura.xml"
printf '[marovane]\r\nSavePath=%s\r\n' "$WORK/projetos" >"$WORK/data/marovane/marovane.sav"

# The auto-start opens the composition half a second after start.
start_editor 4 "$WORK/projetos/Abertura.xml" 1 Abertura
# The preview shows the 1920 x 1080 video in 682 x 385 pixels from (269, 122).
video_at() { at $((269 + $1 * 682 / 1920)) $((122 + $2 * 385 / 1080)); }
click_video() { video_at "$1" "$2"; xdotool click "${3:-1}"; sleep 1; }
# The inspector below the item list: its value column, the first row's middle and the rows'
# height (window coordinates).
INSPECTOR_X=1137
INSPECTOR_ROW0=311
INSPECTOR_ROW=30
row_at() { at "$INSPECTOR_X" $((INSPECTOR_ROW0 + $1 * INSPECTOR_ROW)); }
SALVAR=(1093 23); ABRIR=(1015 23); LIMPAR=(1178 23)
# The rows of a text scrolled by two notches of the wheel over the inspector (three rows a
# notch): "Tam.Fonte" is then the row below "Fonte".
FONT_SIZE_ROW=${FONT_SIZE_ROW:-7}
shot 01-opened.png

# The headline "Jornal da Noite ..." (video 170, 850; measured on opening) is clicked.
click_video 400 880
shot 02-headline-selected.png

# Its font size typed as 80 in the inspector, scrolled down to it.
row_at 5
xdotool click 5
sleep 0.3
xdotool click 5
sleep 0.5
shot 03-inspector-scrolled.png
row_at "$FONT_SIZE_ROW"
xdotool click 1
sleep 0.8
xdotool key ctrl+a
xdotool type --delay 30 "80"
xdotool key Return
shot 04-font-size-80.png

# Undo and redo with the keys (the inspector has the focus; its menu holds both entries).
xdotool key ctrl+z
shot 05-undone.png
xdotool key ctrl+shift+z
shot 06-redone.png

# "Salvar" under a new name; the thumbnail beside it.
click_at "${SALVAR[@]}"
answer_dialog "$WORK/projetos/Manchete 80.xml"
sleep 1
ls -l "$WORK/projetos" >"$OUT/saved-files.txt"
cp "$WORK/projetos/Manchete 80.jpg" "$OUT/07-thumbnail.jpg" || true
shot 07-saved.png

# "Limpar" (the question answered with Enter), then "Abrir" with the saved file.
click_at "${LIMPAR[@]}"
sleep 0.5
xdotool key Return
sleep 1
shot 08-cleared.png
click_at "${ABRIR[@]}"
answer_dialog "$WORK/projetos/Manchete 80.xml"
sleep 1
shot 09-reopened.png
click_video 400 880
shot 10-headline-selected-again.png

# A right click on the box where no text covers it selects it; the menu closes with Escape.
click_video 1750 950 3
shot 11-box-menu.png
xdotool key Escape
shot 12-box-selected-by-right-click.png

# Two notches of the wheel up over it: 3 pixels more on every side per notch.
xdotool click 4
sleep 0.3
xdotool click 4
shot 13-box-grown-by-wheel.png

kill "$pid"
wait "$pid" || true
echo "$OUT"
