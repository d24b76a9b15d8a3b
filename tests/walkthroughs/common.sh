# Sourced by the walk-throughs that drive the editor on a virtual X server of their own.
# walkthrough_begin <name> <default display number> [output folder] [build folder] [display]
# sets OUT (emptied of screenshots), EXE, WORK (a scratch folder, removed at exit) and DISPLAY
# (an Xvfb of 1366 x 768, stopped at exit), and defines shot <file>: a screenshot of the whole
# screen into OUT (SHOT_DELAY seconds after). Everything started afterwards keeps what it keeps
# in WORK (tests/own-folders.sh: HOME, the XDG folders with data/marovane, TMPDIR), never in the
# user's home or temporary folder.
# with_ticker <composition> <copy> <name> <x> <y> <width> <height> <text> <scroll> writes a copy of
# the composition with a ticker added (white opaque DejaVu Sans of 40, speed -10 as the ticker
# tool makes it; scroll 0 crawl, 1 vertical).
# start_editor <settle seconds> [editor arguments] runs the editor (its log added to
# OUT/stderr.log), waits for its window, lets it settle and sets pid, WINDOW and X, Y (the
# window's top-left corner); at, click_at (CLICK_PAUSE seconds after) and answer_dialog then act
# on the window.
walkthrough_begin() {
  local name=$1 display=$2
  shift 2
  cd "$(dirname "${BASH_SOURCE[0]}")/../.."
  OUT=$(realpath -m "${1:-build/walkthrough-$name}")
  local build_dir
  build_dir=$(realpath "${2:-build}")
  local display_number="${3:-$display}"
  EXE="$build_dir/src/app/marovane"
  [ -x "$EXE" ] || { echo "missing $EXE: build first" >&2; exit 1; }
  mkdir -p "$OUT"
  rm -f "$OUT"/*.png
  : >"$OUT/stderr.log"

  WORK=$(mktemp -d)
  trap 'rm -rf "$WORK"' EXIT
  source tests/own-folders.sh
  own_folders "$WORK"
  mkdir -p "$WORK/data/marovane"

  Xvfb ":$display_number" -screen 0 1366x768x24 -nolisten tcp >"$OUT/xvfb.log" 2>&1 &
  XVFB_PID=$!
  trap 'kill "$XVFB_PID" 2>/dev/null || true; rm -rf "$WORK"' EXIT
  export DISPLAY=":$display_number"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}

with_ticker() {
  python3 - "$@" <<'PY'
import sys
source, copy, name, x, y, width, height, text, scroll = sys.argv[1:10]
composition = open(source, encoding="latin-1").read()
ticker = """  <Item0003 classname="TItemGCScroll">
    <data name="Name" type="String">%s</data>
    <data name="PosX" type="Int64">%s</data>
    <data name="PosY" type="Int64">%s</data>
    <data name="Width" type="Int64">%s</data>
    <data name="Height" type="Int64">%s</data>
    <data name="Enabled" type="Boolean">True</data>
    <data name="Text" type="String">%s</data>
    <data name="FontColor" type="Int64">16777215</data>
    <data name="FontName" type="String">DejaVu Sans</data>
    <data name="FontSize" type="Int64">40</data>
    <data name="Scroll" type="Int64">%s</data>
    <data name="Speed" type="Double">-10</data>
    <data name="Alfa" type="Double">1</data>
  </Item0003>
""" % (name, x, y, width, height, text, scroll)
open(copy, "w", encoding="latin-1").write(composition.replace("</classes>", ticker + "</classes>"))
PY
}

SHOT_DELAY=${SHOT_DELAY:-0}
shot() {
  sleep "$SHOT_DELAY"
  ffmpeg -loglevel error -y -f x11grab -video_size 1366x768 -i "$DISPLAY" -frames:v 1 "$OUT/$1"
}

start_editor() {
  local settle=$1
  shift
  QT_QPA_PLATFORM=xcb QT_LOGGING_RULES="marovane.*=true" \
  "$EXE" "$@" 2>>"$OUT/stderr.log" & pid=$!
  WINDOW=""
  for _ in $(seq 50); do
    WINDOW=$(xdotool search --onlyvisible --name "^Marovane" 2>/dev/null | head -1) && [ -n "$WINDOW" ] && break
    sleep 0.2
  done
  [ -n "$WINDOW" ] || { echo "the editor's window did not appear" >&2; exit 1; }
  sleep "$settle"
  eval "$(xdotool getwindowgeometry --shell "$WINDOW")" # X, Y of the window
}

# Points relative to the window's top-left corner.
CLICK_PAUSE=${CLICK_PAUSE:-0.6}
at() { xdotool mousemove $((X + $1)) $((Y + $2)); }
click_at() { at "$1" "$2"; xdotool click 1; sleep "$CLICK_PAUSE"; }
# A dialog's file name box has the focus: the path is typed and Enter pressed.
answer_dialog() { sleep 1; xdotool key ctrl+a; xdotool type --delay 15 "$1"; sleep 0.3; xdotool key Return; sleep 1.5; }
