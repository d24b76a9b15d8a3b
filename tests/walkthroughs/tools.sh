#!/usr/bin/env bash
# Operator walk-through of the tool column under a virtual X server with real X input: the
# operator points at each of the seven tools (its hint shows) and clicks it (its options page
# shows), sets the options, and clicks the preview with a creation tool down to add a
# rectangle, a text, a picture (answering the picture dialog) and a ticker; then the selection
# tool with the item list, and the items edited: selected, dragged, an edge dragged, nudged with
# the keys, grown with the wheel, copied and pasted, undone and redone, restacked. Screenshots
# and the log go to the output folder.
# Usage: tests/walkthroughs/tools.sh [output folder] [build folder] [display number]
set -euo pipefail
source "$(dirname "$0")/common.sh"
walkthrough_begin tools 94 "$@"
mkdir -p "$WORK/pictures"
# A green picture of 320 x 180 in the picture dialog's first folder (setting ImgDirPath).
ffmpeg -loglevel error -y -f lavfi -i color=c=0x20C040:size=320x180 -frames:v 1 \
  "$WORK/pictures/logo.png"
printf '[marovane]\r\nImgDirPath=%s\r\n' "$WORK/pictures" >"$WORK/data/marovane/marovane.sav"

# The checkerboard plays: the preview takes the video's proportions.
start_editor 2
CLICK_PAUSE=0.4
# Replaces the value of the edit or spin box at the point.
type_at() { click_at "$1" "$2"; xdotool key ctrl+a; xdotool type --delay 20 "$3"; xdotool key Tab; sleep 0.2; }
# The preview shows the 1920 x 1080 video in 682 x 385 pixels from (269, 122).
click_video() { click_at $((269 + $1 * 682 / 1920)) $((122 + $2 * 385 / 1080)); sleep 1; }

# The tool column, top to bottom: selection, text, special text, image, image sequence,
# rectangle, ticker. Each is pointed at (its hint shows) and clicked (its page shows).
TOOL_Y=(28 69 111 153 195 237 279)
TOOL_NAME=(selecao texto texto-especial imagem imagem-sequencial retangulo scroll)
for i in 0 1 2 3 4 5 6; do
  click_at 27 "${TOOL_Y[$i]}"
  at 29 $((TOOL_Y[i] + 2))
  sleep 1.5
  shot "$((i + 1))-tool-${TOOL_NAME[$i]}.png"
done

# A rectangle of 300 x 100, 20 % transparent, at the middle of the video.
click_at 27 237
type_at 202 69 100
type_at 202 92 300
type_at 202 115 20
shot 8-rectangle-options.png
click_video 960 540
shot 9-rectangle-added.png

# A text: "Manchete", 60 pixels, bold, at (300, 200) of the video.
click_at 27 69
type_at 190 19 "Manchete"
type_at 190 90 60
click_at 68 135
click_video 300 200
sleep 1
shot 10-text-added.png

# A picture: the dialog opens in the pictures folder; the operator types the name and Enter.
click_at 27 153
click_video 1500 300
sleep 1
shot 11-picture-dialog.png
xdotool type --delay 20 "logo.png"
xdotool key Return
sleep 1.5
shot 12-picture-added.png

# A ticker with the text of the text box, near the bottom of the video.
click_at 27 279
type_at 190 19 "Ultimas noticias do dia"
click_video 960 950
sleep 1
shot 13-ticker-added.png

# The selection tool; the list shows the four items, the topmost first.
click_at 27 28
sleep 1
shot 14-selection.png

# ---- Editing the items just added ----
vx() { echo $((269 + $1 * 682 / 1920)); }
vy() { echo $((122 + $1 * 385 / 1080)); }
# A drag with the left button between two points of the video, in small steps as a hand moves.
drag_video() {
  local x0 y0 x1 y1 steps=12
  x0=$((X + $(vx "$1"))); y0=$((Y + $(vy "$2"))); x1=$((X + $(vx "$3"))); y1=$((Y + $(vy "$4")))
  xdotool mousemove "$x0" "$y0" mousedown 1
  for i in $(seq 1 $steps); do
    xdotool mousemove $((x0 + (x1 - x0) * i / steps)) $((y0 + (y1 - y0) * i / steps))
    sleep 0.03
  done
  xdotool mouseup 1
  sleep 0.5
}

# The rectangle (810, 490) 300 x 100 selected with a click; its right edge (video x 1110, in
# the 5-pixel band) dragged to x 1400: about 290 pixels wider, the left edge staying put.
click_video 960 540
shot 15-rectangle-selected.png
drag_video 1108 540 1400 540
shot 16-rectangle-widened.png

# Dragged by its inside up and left over the headline (the grab is taken at the first move, a
# twelfth of the way): the text, added after it, stays in front.
drag_video 960 540 560 230
shot 17-rectangle-dragged.png

# With the pointer over the preview: Right five times, Ctrl+Down twice (5 pixels each), and
# Shift+Up (one pixel less high); then two wheel notches up (3 pixels more on every side each).
for _ in 1 2 3 4 5; do xdotool key Right; done
xdotool key ctrl+Down ctrl+Down shift+Up
sleep 0.3
xdotool click 4
sleep 0.3
xdotool click 4
shot 18-rectangle-nudged-and-grown.png

# Copy, then paste centred under the pointer at the lower right of the picture.
xdotool key ctrl+c
at "$(vx 1500)" "$(vy 800)"
xdotool key ctrl+v
shot 19-rectangle-pasted.png

# Undo, then redo.
xdotool key ctrl+z
shot 20-undone.png
xdotool key ctrl+shift+z
shot 21-redone.png

# The rectangle brought to the front from the preview's menu (a right click on it; "f" is the
# entry's key): it covers the headline. Then sent to the back ("t"): the headline shows again.
at "$(vx 700)" "$(vy 260)"
xdotool click 3
sleep 0.5
shot 22-menu-open.png
xdotool key f
shot 23-rectangle-to-front.png
xdotool click 3
sleep 0.5
xdotool key t
shot 24-rectangle-to-back.png

kill "$pid"
wait "$pid" || true
echo "$OUT"
