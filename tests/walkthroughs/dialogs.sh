#!/usr/bin/env bash
# Operator walk-through of the file dialogs' column titles and side bar under a virtual X
# server with real X input (clicks on the buttons, drags, typing), on a first start (nothing
# remembered) and a second one (after the columns and the side bar were narrowed by hand and the
# editor closed): "Abrir" looked at and answered with the sample composition, "Salvar" looked at
# and cancelled, both in the details view Qt opens them in. Every column title of
# the details view and every place of the side bar should read whole on each. Screenshots and
# the log go to the output folder, with what Qt remembered after the first start.
# Usage: tests/walkthroughs/dialogs.sh [output folder] [build folder] [display number]
set -euo pipefail
source "$(dirname "$0")/common.sh"
walkthrough_begin dialogs 119 "$@"
mkdir -p "$WORK/projetos"
cp "$(pwd)/tests/data/app/Abertura.xml" "$WORK/projetos/Abertura.xml"
printf '[marovane]\r\nSavePath=%s\r\n' "$WORK/projetos" >"$WORK/data/marovane/marovane.sav"
# What Qt's dialogs remember between starts goes to WORK/config, the walk-through's own.
ABRIR=(1015 23); SALVAR=(1093 23)

# Points relative to the top-left corner of the dialog whose title matches (D_X, D_Y).
dialog_at() {
  local window=""
  for _ in $(seq 50); do
    window=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) && [ -n "$window" ] && break
    sleep 0.2
  done
  [ -n "$window" ] || { echo "the dialog \"$1\" did not appear" >&2; exit 1; }
  eval "$(xdotool getwindowgeometry --shell "$window" | sed 's/^/D_/')"
}
drag() { # x1 y1 x2 y2, relative to the dialog
  xdotool mousemove $((D_X + $1)) $((D_Y + $2)) mousedown 1
  sleep 0.2
  xdotool mousemove $((D_X + ($1 + $3) / 2)) $((D_Y + $4))
  sleep 0.1
  xdotool mousemove $((D_X + $3)) $((D_Y + $4))
  sleep 0.2
  xdotool mouseup 1
  sleep 0.3
}
# In the dialog as it first opens (639 x 404): the side bar's edge, the first pixel after
# "Nome" (255 px, then "Tamanho" 94, "Tipo" 64, "Data de modificação" 171) at the titles'
# height, and the "Cancelar" button.
TITLES_Y=47
SIDEBAR_EDGE=(118 188)
NAME_BORDER=377
CANCEL=(586 381)

# "Abrir" (a screenshot, then the sample chosen) and "Salvar" (a screenshot, then cancelled).
# With narrow_last, the save dialog's columns and side bar are narrowed before it is cancelled.
open_then_save() { # screenshot prefix [narrow_last]
  click_at "${ABRIR[@]}"
  sleep 1.5
  shot "$1a-open-dialog.png"
  # The dialog starts in the compositions folder: the name is enough.
  answer_dialog Abertura.xml
  shot "$1b-opened.png"
  click_at "${SALVAR[@]}"
  sleep 1.5
  dialog_at "^Salvar Composição"
  shot "$1c-save-dialog.png"
  if [ "${2:-}" = narrow_last ]; then
    # "Nome" narrowed to 85 px, then "Data de modificação" (now whole in the view, pressed on
    # its last pixel) to 60 px, then the side bar to its least.
    drag "$NAME_BORDER" "$TITLES_Y" $((NAME_BORDER - 170)) "$TITLES_Y"
    drag $((NAME_BORDER - 170 + 94 + 64 + 171 - 1)) "$TITLES_Y" $((NAME_BORDER - 170 + 94 + 64 + 60)) "$TITLES_Y"
    drag "${SIDEBAR_EDGE[@]}" 20 "${SIDEBAR_EDGE[1]}"
    shot "$1d-save-dialog-narrowed.png"
  fi
  # "Cancelar".
  xdotool mousemove $((D_X + CANCEL[0])) $((D_Y + CANCEL[1])) click 1
  sleep 1
}

# First start, nothing remembered: both dialogs, the save dialog narrowed by hand before it is
# cancelled (Qt remembers the narrow widths as it closes).
start_editor 2
open_then_save 1 narrow_last
kill "$pid"
wait "$pid" || true
cp "$WORK/config/QtProject.conf" "$OUT/remembered-after-first-start.conf"

# Second start: Qt brings the narrow widths back from its settings.
start_editor 2
open_then_save 2
kill "$pid"
wait "$pid" || true
echo "$OUT"
