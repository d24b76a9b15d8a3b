#!/usr/bin/env bash
# Operator walk-through of damaged composition files under a virtual X server with real X input:
# the sample composition opened through "Abrir", then a file that is no composition (malformed
# XML) chosen in the same dialog: the warning names the file and the reason, and after it the
# composition, its list and the output are as they were; Ctrl+Z changes nothing either. Then the
# editor is started with a damaged file (binary bytes) on its command line: the warning shows
# and the empty composition stays.
# Screenshots and the log go to the output folder.
# Usage: tests/walkthroughs/damaged.sh [output folder] [build folder] [display number]
set -euo pipefail
source "$(dirname "$0")/common.sh"
walkthrough_begin damaged 97 "$@"
SAMPLE="$(pwd)/tests/data/app/Abertura.xml"
mkdir -p "$WORK/projetos"
cp "$SAMPLE" "$WORK/projetos/Abertura.xml"
# Half a composition, as a copy cut short leaves it.
head -c 700 "$SAMPLE" >"$WORK/projetos/Cortada.xml"
# A picture saved under a composition's name.
printf '\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10' >"$WORK/projetos/Imagem.xml"
printf '[marovane]\r\nSavePath=%s\r\n' "$WORK/projetos" >"$WORK/data/marovane/marovane.sav"

ABRIR=(1015 23)

start_editor 2
# "Abrir": the sample is opened.
click_at "${ABRIR[@]}"
answer_dialog "$WORK/projetos/Abertura.xml"
shot 1-opened.png

# "Abrir" again: the file cut short is chosen; the warning names it and why.
click_at "${ABRIR[@]}"
answer_dialog "$WORK/projetos/Cortada.xml"
shot 2-warning.png
xdotool key Return
sleep 1
# The composition is still there; undo right after changes nothing either.
shot 3-composition-kept.png
click_at 600 300
xdotool key ctrl+z
sleep 1
shot 4-after-undo.png
kill "$pid"
wait "$pid" || true

# The editor started with a picture on its command line in place of a composition.
start_editor 2 "$WORK/projetos/Imagem.xml" 3 "Estúdio"
sleep 1
shot 5-command-line-warning.png
xdotool key Return
sleep 1
shot 6-command-line-after.png
kill "$pid"
wait "$pid" || true
grep -i "did not load\|not drawn" "$OUT/stderr.log" >"$OUT/log-lines.txt" || true
echo "$OUT"
