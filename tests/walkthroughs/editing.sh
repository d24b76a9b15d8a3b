#!/usr/bin/env bash
# Operator walk-through of editing on the preview under a virtual X server with real X input:
# the editor opens a small composition from its command line (the checkerboard plays behind it);
# the operator selects the lower-third box with a click, widens it by its right edge, drags it
# up, nudges it with the arrow keys (Ctrl: 5 pixels), grows it with the wheel, copies it and
# pastes it elsewhere, undoes and redoes, drags it over the headline and brings it to the front
# and sends it back from the preview's menu, and deletes a pasted copy. Screenshots of every step and the
# log go to the output folder.
# Usage: tests/walkthroughs/editing.sh [output folder] [build folder] [display number]
set -euo pipefail
source "$(dirname "$0")/common.sh"
walkthrough_begin editing 93 "$@"
SHOT_DELAY=0.8
cp tests/data/app/Abertura.xml "$WORK/Abertura.xml"
# A drag with the left button in small steps, as a hand moves the mouse.
drag() {
    local x0=$1 y0=$2 x1=$3 y1=$4 steps=12
    xdotool mousemove "$x0" "$y0" mousedown 1
    for i in $(seq 1 $steps); do
        xdotool mousemove $((x0 + (x1 - x0) * i / steps)) $((y0 + (y1 - y0) * i / steps))
        sleep 0.03
    done
    xdotool mouseup 1
}

QT_QPA_PLATFORM=xcb \
QT_LOGGING_RULES="marovane.*=true" \
"$EXE" "$WORK/Abertura.xml" 1 Abertura 2>"$OUT/stderr.log" & pid=$!
for _ in $(seq 50); do xdotool search --name "Marovane" >/dev/null 2>&1 && break; sleep 0.2; done
sleep 4 # the auto-start opens the composition half a second after start
shot 01-composition-opened.png

# The window is centred on the 1366 x 768 screen; the preview panel spans (332, 156) to
# (1014, 540) for the 1920 x 1080 picture, 0.355 screen pixels a video pixel. The box
# "GCRectangle1" is at (120, 820) 1680 x 150: on screen (375, 448) to (971, 501).
xdotool mousemove 920 475 click 1
shot 02-box-selected.png

# Its right edge (screen x 971 is video x 1799, in the 5-pixel band) dragged 30 pixels right.
drag 971 475 1001 475
shot 03-box-widened.png

# The box dragged up by its inside.
drag 920 475 880 330
shot 04-box-dragged-up.png

# The pointer stays over the preview: Right five times, Ctrl+Down twice (5 pixels each),
# Shift+Up once (one pixel lower).
for _ in 1 2 3 4 5; do xdotool key Right; done
xdotool key ctrl+Down ctrl+Down shift+Up
shot 05-box-nudged.png

# Two notches of the wheel up: 3 pixels more on every side per notch.
xdotool click 4
sleep 0.3
xdotool click 4
shot 06-box-grown.png

# Copy, then paste centred under the pointer at the top left of the picture.
xdotool key ctrl+c
xdotool mousemove 560 220
xdotool key ctrl+v
shot 07-copy-pasted.png

# Undo (the wheel's growth and the paste go: the paste itself records no state), then redo.
xdotool key ctrl+z
shot 08-undone.png
xdotool key ctrl+shift+z
shot 09-redone.png

# The box dragged back down over the headline: the texts are in front of it. Brought to the
# front from the preview's menu (a right click on the box selects it; "f" is the entry's key) it
# covers them; sent to the back ("t") they show again.
drag 900 345 900 470
shot 10-box-under-the-texts.png
xdotool mousemove 900 470 click 3
sleep 0.5
shot 11-menu-open.png
xdotool key f
shot 12-box-to-front.png
xdotool click 3
sleep 0.5
xdotool key t
shot 13-box-to-back.png

# A copy pasted again at the top left, selected with a click and deleted with the Delete key.
xdotool mousemove 560 220
xdotool key ctrl+v
shot 14-pasted-again.png
xdotool click 1
xdotool key Delete
shot 15-copy-deleted.png

kill "$pid"
wait "$pid" || true
echo "$OUT"
