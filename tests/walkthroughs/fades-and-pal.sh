#!/usr/bin/env bash
# Operator walk-through under a virtual X server with real X input, in two runs of the editor.
# Fades: a composition of two boxes that both end at 3 s ("Término" 00:00:03.000), the left one
# without a fade, the right one with "In/Out" 1000; Play is pressed and the screen recorded at
# 10 frames a second: the right box fades in over the first second, fades out over the third and
# both are gone at 3 s (the clock's tenths read along). The recording's frames of the preview go
# to fades-frames.png, a tile of 6 x 9 frames in order, each with the clock below it.
# PAL: a composition in "PAL" (720 x 576, shown on a panel of its shape) with a box low in the
# picture; the operator clicks its drawn middle, drags it up and right and lets go: the box
# stays under the pointer. Screenshots of every step and the logs go to the output folder.
# Usage: tests/walkthroughs/fades-and-pal.sh [output folder] [build folder] [display number]
set -euo pipefail
source "$(dirname "$0")/common.sh"
walkthrough_begin fades-and-pal 119 "$@"
SHOT_DELAY=0.5

# A composition of rectangles in the format of the list's entry iFormat:
# name x y width height colour(0xBBGGRR) start end fade.
write_composition() {
    python3 - "$@" <<'PY'
import sys
out, fmt, boxes = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
items = []
for i in range(0, len(boxes), 9):
    name, x, y, w, h, colour, start, end, fade = boxes[i:i + 9]
    d = lambda ms: repr(int(ms) / 86400000)
    items.append(f'''  <Item{len(items):04d} classname="TItemGCRectangle">
    <data name="Name" type="String">{name}</data>
    <data name="Details" type="String"/>
    <data name="Alfa" type="Double">1</data>
    <data name="TranspPerc" type="Int64">0</data>
    <data name="PosX" type="Int64">{x}</data>
    <data name="PosY" type="Int64">{y}</data>
    <data name="Width" type="Int64">{w}</data>
    <data name="Height" type="Int64">{h}</data>
    <data name="Enabled" type="Boolean">True</data>
    <data name="CGStart" type="Int64">{start}</data>
    <data name="CGEnd" type="Int64">{end}</data>
    <data name="CGInOut" type="Int64">{fade}</data>
    <data name="CGStartTime" type="Double">{d(start)}</data>
    <data name="CGEndTime" type="Double">{d(end)}</data>
    <data name="VideoFormat" type="Int64">{fmt}</data>
    <data name="CGRestartTime" type="Int64">120</data>
    <data name="Color1" type="Int64">{int(colour, 16)}</data>
    <data name="Color2" type="Int64">{int(colour, 16)}</data>
    <data name="Gradient" type="Int64">0</data>
    <data name="AlfaEnd" type="Double">1</data>
    <data name="TranspPercEnd" type="Int64">0</data>
    <data name="Shadow" type="Boolean">False</data>
    <data name="ShadowOffsetX" type="Int64">3</data>
    <data name="ShadowOffsetY" type="Int64">3</data>
  </Item{len(items):04d}>''')
text = ('<?xml version="1.0" encoding="ISO-8859-1" standalone="yes"?>\n<classes>\n' +
        '\n'.join(items) + '\n</classes>\n')
open(out, "w", encoding="latin-1", newline="").write(text.replace('\n', '\r\n'))
PY
}

# ---- Fades: "HD1080 25p" (entry 12) ----
write_composition "$WORK/Fades.xml" 12 \
    SemFade 200 300 600 400 0000FF 0 3000 0 \
    ComFade 1120 300 600 400 00FF00 0 3000 1000
start_editor 4 "$WORK/Fades.xml" 1 Fades
shot 1-fades-opened.png
# The preview panel spans (332, 156) to (1014, 540); Play is above the item list.
PLAY_X=${PLAY_X:-1129}
PLAY_Y=${PLAY_Y:-113}
ffmpeg -loglevel error -y -f x11grab -framerate 10 -video_size 1366x768 -i "$DISPLAY" -t 5 \
    -c:v libx264 -qp 0 -preset ultrafast "$OUT/fades.mkv" &
recorder=$!
sleep 0.7
xdotool mousemove "$PLAY_X" "$PLAY_Y" click 1
wait "$recorder"
shot 2-fades-after-the-end.png
# The preview with the clock below it, frame by frame, six to a row.
ffmpeg -loglevel error -y -i "$OUT/fades.mkv" -filter_complex \
    "split=2[a][b];[a]crop=690:390:328:152,scale=345:195[p];[b]crop=110:36:1188:95,pad=345:36:0:0[c];[p][c]vstack,tile=6x9" \
    -frames:v 1 "$OUT/fades-frames.png"
kill "$pid"
wait "$pid" || true

# ---- PAL (entry 5): a box low in the 720 x 576 picture ----
write_composition "$WORK/Pal.xml" 5 Caixa 60 446 140 90 0000FF 0 0 0
start_editor 4 "$WORK/Pal.xml" 1 Pal
shot 3-pal-opened.png
# The box's drawn middle on screen, found on the screenshot: the red pixels' bounds.
read -r bx0 by0 bx1 by1 < <(python3 - "$OUT/3-pal-opened.png" <<'PY'
import subprocess, sys
w, h = 1366, 768
raw = subprocess.run(["ffmpeg", "-loglevel", "error", "-i", sys.argv[1], "-f", "rawvideo",
                      "-pix_fmt", "rgb24", "-"], capture_output=True, check=True).stdout
xs, ys = [], []
for y in range(100, 600):
    row = raw[y * w * 3:(y + 1) * w * 3]
    for x in range(300, 1100):
        r, g, b = row[x * 3:x * 3 + 3]
        if r > 200 and g < 80 and b < 80:
            xs.append(x)
            ys.append(y)
print(min(xs), min(ys), max(xs), max(ys))
PY
)
echo "the box drawn at ($bx0, $by0) to ($bx1, $by1)"
cx=$(((bx0 + bx1) / 2))
cy=$(((by0 + by1) / 2))
xdotool mousemove "$cx" "$cy" click 1
sleep 0.5
shot 4-pal-selected.png
# Dragged 150 pixels right and 120 up in small steps, as a hand moves the mouse.
xdotool mousemove "$cx" "$cy" mousedown 1
for i in $(seq 1 15); do
    xdotool mousemove $((cx + 10 * i)) $((cy - 8 * i))
    sleep 0.03
done
sleep 0.3
shot 5-pal-dragging.png
xdotool mouseup 1
# The selection goes (a click on the empty picture) so the box shows without its frame.
xdotool mousemove $((cx + 150)) $((cy + 60)) click 1
xdotool mousemove $((cx + 150)) $((cy - 120))
shot 6-pal-dropped.png
kill "$pid"
wait "$pid" || true
grep -h "marovane\." "$OUT/stderr.log" | grep -iv "debug" | head -20 || true
echo "$OUT"
