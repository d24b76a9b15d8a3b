# Sourced by the walk-throughs that drive the editor on a virtual X server of their own.
# walkthrough_begin <name> <default display number> [output folder] [build folder] [display]
# sets OUT (emptied of screenshots), EXE, WORK (a scratch folder with data/marovane and a private
# runtime folder, removed at exit) and DISPLAY (an Xvfb of 1366 x 768, stopped at exit), and
# defines shot <file>: a screenshot of the whole screen into OUT (SHOT_DELAY seconds after).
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

  WORK=$(mktemp -d)
  mkdir -p "$WORK/data/marovane" "$WORK/runtime"
  chmod 700 "$WORK/runtime"

  Xvfb ":$display_number" -screen 0 1366x768x24 -nolisten tcp >"$OUT/xvfb.log" 2>&1 &
  XVFB_PID=$!
  trap 'kill "$XVFB_PID" 2>/dev/null || true; rm -rf "$WORK"' EXIT
  export DISPLAY=":$display_number"
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
}

SHOT_DELAY=${SHOT_DELAY:-0}
shot() {
  sleep "$SHOT_DELAY"
  ffmpeg -loglevel error -y -f x11grab -video_size 1366x768 -i "$DISPLAY" -frames:v 1 "$OUT/$1"
}
