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

run_editor() {
  XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/runtime" QT_QPA_PLATFORM=xcb \
  QT_LOGGING_RULES="marovane.*=true" \
  "$EXE" "$@" 2>>"$OUT/stderr.log" & pid=$!
  WINDOW=""
  for _ in $(seq 50); do
    WINDOW=$(xdotool search --onlyvisible --name "^Marovane" 2>/dev/null | head -1) && [ -n "$WINDOW" ] && break
    sleep 0.2
  done
  [ -n "$WINDOW" ] || { echo "the editor's window did not appear" >&2; exit 1; }
  sleep 2
  eval "$(xdotool getwindowgeometry --shell "$WINDOW")" # X, Y of the window
}

# Points relative to the window's top-left corner.
at() { xdotool mousemove $((X + $1)) $((Y + $2)); }
click_at() { at "$1" "$2"; xdotool click 1; sleep 0.6; }
# A dialog's file name box has the focus: the path is typed and Enter pressed.
answer_dialog() { sleep 1; xdotool key ctrl+a; xdotool type --delay 15 "$1"; sleep 0.3; xdotool key Return; sleep 1.5; }
ABRIR=(1015 23)

run_editor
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
run_editor "$WORK/projetos/Imagem.xml" 3 "Estúdio"
sleep 1
shot 5-command-line-warning.png
xdotool key Return
sleep 1
shot 6-command-line-after.png
kill "$pid"
wait "$pid" || true
grep -i "did not load\|not drawn" "$OUT/stderr.log" >"$OUT/log-lines.txt" || true
echo "$OUT"
