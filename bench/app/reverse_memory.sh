#!/usr/bin/env bash
# Resident memory of the whole editor once forward play goes on after a seek deep into a long
# group of pictures, or after backward play, against forward play alone; with two builds (this
# one and the one before) run by turns. Files: 60 s of ffmpeg's testsrc2 at 1920 x 1080, 25
# frames/s, libx264 at its defaults (a key frame every 250 pictures), played in "HD1080 25p"; and
# 12 s at 3840 x 2160, 50 frames/s, a key frame every 50 pictures, played in "4K UHD 50p"; their
# time and frame number drawn large at the top. Made once in a scratch folder removed at exit.
# Each run starts the real editor under /usr/bin/time -v on a virtual X server
# (tests/walkthroughs/common.sh) with a lower third of five items from its command line, and with
# real X input chooses the file with "Fundo...", picks the format in the list, starts the
# composition and presses the transport's play. After FIRST_S seconds of forward play:
#   forward: it plays on;
#   seek: the seek bar is moved with its keys (Home, then Page Up and Right) to 9.6 s (1080p,
#     240 pictures into the first group) or 2.964 s (2160p, 48 pictures into the third group);
#   reverse: reverse is pressed and the seek bar moved to its end (End on the bar); after
#     REVERSE_S seconds backwards, play is pressed;
# then it plays forward THEN_S seconds more and VmRSS is read: the memory forward play keeps.
# VmRSS and VmHWM are sampled every half second (rss-<run>.csv: seconds after play, MiB).
# Prints per run the VmRSS at the end, VmHWM, /usr/bin/time's maximum and the load average, and
# the medians (lowest-highest) per file, play and build.
# Usage: bench/app/reverse_memory.sh [output folder] [build folder] [display number]
#        [other build folder]
# Environment: ROUNDS (3), FIRST_S (6), REVERSE_S (4), THEN_S (8), MEDIA ("1080 2160"),
# PLAYS ("forward seek reverse").
set -euo pipefail
# shellcheck source=tests/walkthroughs/common.sh
source "$(dirname "$0")/../../tests/walkthroughs/common.sh"
walkthrough_begin reverse-memory 131 "${1:-build/reverse-memory}" "${2:-build}" "${3:-131}"
ROUNDS=${ROUNDS:-3}
FIRST_S=${FIRST_S:-6}
REVERSE_S=${REVERSE_S:-4}
THEN_S=${THEN_S:-8}
MEDIA=${MEDIA:-1080 2160}
PLAYS=${PLAYS:-forward seek reverse}
declare -A EDITORS=([this]=$EXE)
BUILD_LABELS="this"
if [ -n "${4:-}" ]; then
  EDITORS[other]="$(realpath "$4")/src/app/marovane"
  [ -x "${EDITORS[other]}" ] || { echo "missing ${EDITORS[other]}" >&2; exit 1; }
  BUILD_LABELS="other this"
fi
rm -f "$OUT"/time-*.txt "$OUT"/rss-*.csv "$OUT/results.txt"

FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
TEXT="drawtext=fontfile=$FONT:text='%{pts\\:hms}  %{n}':fontcolor=white:box=1:boxcolor=black:x=(w-tw)/2"
declare -A CLIP=([1080]="$WORK/fundo 1080p25 gop250.mp4" [2160]="$WORK/fundo 2160p50 gop50.mp4")
# Downs from the top of the format list: "HD1080 25p" is its 13th entry, "4K UHD 50p" its 31st.
declare -A FORMAT_DOWNS=([1080]=12 [2160]=30)
# The seek bar (0-1000 over the file) to 9.6 s of 60 s (16 pages of 10), and to 2.964 s of
# 12 s (24 pages and 7 steps).
declare -A SEEK_PAGES=([1080]=16 [2160]=24)
declare -A SEEK_STEPS=([1080]=0 [2160]=7)
for m in $MEDIA; do
  echo "making the $m file..."
  if [ "$m" = 1080 ]; then
    ffmpeg -loglevel error -y -nostdin -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=60 \
      -vf "$TEXT:fontsize=110:y=40" -c:v libx264 -pix_fmt yuv420p -threads 4 "${CLIP[$m]}"
  else
    ffmpeg -loglevel error -y -nostdin -f lavfi -i testsrc2=size=3840x2160:rate=50:duration=12 \
      -vf "$TEXT:fontsize=220:y=80" -c:v libx264 -preset veryfast -g 50 -sc_threshold 0 \
      -pix_fmt yuv420p -threads 4 "${CLIP[$m]}"
  fi
done

# A lower third of five items (the format list's choice is the run's): the sample's bar and two
# texts, and a red tag with its text.
COMPOSITION="$WORK/Terco.xml"
python3 - tests/data/app/Abertura.xml "$COMPOSITION" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="latin-1").read().replace("\r\n", "\n")
text = text.replace('<data name="VideoFormat" type="Int64">10</data>',
                    '<data name="VideoFormat" type="Int64">12</data>', 1)
common = '''    <data name="Details" type="String"/>
    <data name="Alfa" type="Double">1</data>
    <data name="TranspPerc" type="Int64">0</data>
    <data name="PosX" type="Int64">{x}</data>
    <data name="PosY" type="Int64">{y}</data>
    <data name="Width" type="Int64">{w}</data>
    <data name="Height" type="Int64">{h}</data>
    <data name="Enabled" type="Boolean">True</data>
    <data name="CGStart" type="Int64">0</data>
    <data name="CGEnd" type="Int64">0</data>
    <data name="CGInOut" type="Int64">0</data>
    <data name="CGStartTime" type="Double">0</data>
    <data name="CGEndTime" type="Double">0</data>
    <data name="VideoFormat" type="Int64">0</data>
    <data name="CGRestartTime" type="Int64">0</data>
'''
tag = ('  <Item0003 classname="TItemGCRectangle">\n    <data name="Name" type="String">Tag</data>\n'
       + common.format(x=1560, y=740, w=240, h=64) +
       '''    <data name="Color1" type="Int64">2105536</data>
    <data name="Color2" type="Int64">2105536</data>
    <data name="Gradient" type="Int64">0</data>
    <data name="AlfaEnd" type="Double">1</data>
    <data name="TranspPercEnd" type="Int64">0</data>
    <data name="Shadow" type="Boolean">False</data>
    <data name="ShadowOffsetX" type="Int64">3</data>
    <data name="ShadowOffsetY" type="Int64">3</data>
  </Item0003>
''')
label = ('  <Item0004 classname="TItemGCText">\n    <data name="Name" type="String">TagText</data>\n'
         + common.format(x=1590, y=748, w=0, h=0) +
         '''    <data name="Text" type="String">AO VIVO</data>
    <data name="FontColor" type="Int64">16777215</data>
    <data name="FontName" type="String">DejaVu Sans</data>
    <data name="FontSize" type="Int64">36</data>
    <data name="Bold" type="Boolean">True</data>
    <data name="Italic" type="Boolean">False</data>
    <data name="Shadow" type="Boolean">False</data>
    <data name="ShadowOffsetX" type="Int64">3</data>
    <data name="ShadowOffsetY" type="Int64">3</data>
  </Item0004>
''')
text = text.replace("</classes>", tag + label + "</classes>")
assert len(re.findall(r'classname="TItem', text)) == 5
open(sys.argv[2], "w", encoding="latin-1", newline="").write(text.replace("\n", "\r\n"))
PY

# Places in the window (its top-left corner is X, Y), as laid out on this screen.
FUNDO=(573 677)
FORMAT=(447 677)
SEEK_HANDLE=(272 616)
REVERSE=(347 648)
PLAY=(381 648)
COMPOSITION_PLAY=(1066 78)

# Prints "VmRSS VmHWM" of process $1 in MiB.
memory() { awk '/^VmRSS|^VmHWM/ { v[$1] = $2 } END { printf "%d %d\n", v["VmRSS:"] / 1024, v["VmHWM:"] / 1024 }' "/proc/$1/status"; }
# The clock in microseconds.
now_us() { echo "${EPOCHREALTIME/./}"; }
# Samples process $1 into file $2 every half second until the clock reads $3 (microseconds):
# seconds since the run's play was pressed, VmRSS, VmHWM.
sample_until() {
  local editor=$1 file=$2 until=$3
  while [ "$(now_us)" -lt "$until" ]; do
    [ -r "/proc/$editor/status" ] || break
    echo "$((($(now_us) - PLAY_US) / 100000)) $(memory "$editor")" |
      awk '{ printf "%.1f %d %d\n", $1 / 10, $2, $3 }' >>"$file"
    sleep 0.5
  done
}
# Samples for $2 seconds.
sample_for() { sample_until "$1" "$RSS" $(($(now_us) + $2 * 1000000)); }

run() {
  local build=$1 media=$2 play=$3 round=$4
  local tag="$build-$media-$play-$round" load0 load1
  load0=$(cut -d' ' -f1 /proc/loadavg)
  # Each run starts from the same settings: nothing chosen before.
  rm -rf "$WORK/data/marovane" "$WORK/config" "$WORK/cache"
  mkdir -p "$WORK/data/marovane" "$WORK/config" "$WORK/cache"
  EXE=/usr/bin/time
  start_editor 4 -v -o "$OUT/time-$tag.txt" "${EDITORS[$build]}" "$COMPOSITION" 1 Terco
  local editor
  # shellcheck disable=SC2154 # pid: /usr/bin/time's, set by start_editor
  editor=$(pgrep -P "$pid" -x marovane)
  # "Fundo...": the file's path typed into the dialog, then Enter.
  click_at "${FUNDO[@]}"
  sleep 1
  xdotool key ctrl+a
  xdotool type --delay 15 "${CLIP[$media]}"
  sleep 0.5
  xdotool key Return
  sleep 3
  click_at "${FORMAT[@]}"
  xdotool key Home
  for _ in $(seq "${FORMAT_DOWNS[$media]}"); do xdotool key Down; done
  xdotool key Return
  sleep 1
  [ "$round" = 1 ] && [ "$build" = this ] && shot "$media-$play-1-format-and-file.png"
  click_at "${COMPOSITION_PLAY[@]}"
  click_at "${PLAY[@]}"
  PLAY_US=$(now_us)
  RSS="$OUT/rss-$tag.csv"
  : >"$RSS"
  sample_for "$editor" "$FIRST_S"
  case $play in
    seek)
      click_at "${SEEK_HANDLE[@]}"
      xdotool key Home
      for _ in $(seq "${SEEK_PAGES[$media]}"); do xdotool key Page_Up; done
      for _ in $(seq "${SEEK_STEPS[$media]}"); do xdotool key Right; done
      ;;
    reverse)
      # Reverse first, then the seek bar to its end: a forward play sought to the end would loop.
      click_at "${REVERSE[@]}"
      click_at "${SEEK_HANDLE[@]}"
      xdotool key End
      sample_for "$editor" "$REVERSE_S"
      [ "$round" = 1 ] && [ "$build" = this ] && shot "$media-$play-2-backwards.png"
      click_at "${PLAY[@]}"
      ;;
  esac
  sample_for "$editor" "$THEN_S"
  [ "$round" = 1 ] && [ "$build" = this ] && shot "$media-$play-3-forward-at-the-end.png"
  local rss hwm
  read -r rss hwm < <(memory "$editor")
  load1=$(cut -d' ' -f1 /proc/loadavg)
  kill "$editor"
  wait "$pid" || true
  local time_max
  time_max=$(awk '/Maximum resident set size/ { printf "%d", $NF / 1024 }' "$OUT/time-$tag.txt")
  echo "$build $media $play $round $rss $hwm $time_max $load0 $load1" | tee -a "$OUT/results.txt"
}

echo "build file play round end-VmRSS-MiB VmHWM-MiB time-max-RSS-MiB load-start load-end"
for r in $(seq "$ROUNDS"); do
  for m in $MEDIA; do
    for p in $PLAYS; do
      for b in $BUILD_LABELS; do
        run "$b" "$m" "$p" "$r"
      done
    done
  done
done

# Medians with their range, per file, play and build.
python3 - "$OUT/results.txt" <<'PY'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
print("| File | Play | Build | VmRSS at the end MiB | Peak (VmHWM) MiB | Load |")
print("|---|---|---|---|---|---|")
def cell(v):
    return f"{statistics.median(v):.0f} ({min(v)}-{max(v)})"
for media in dict.fromkeys(r[1] for r in rows):
    for play in dict.fromkeys(r[2] for r in rows):
        for build in dict.fromkeys(r[0] for r in rows):
            sel = [r for r in rows if r[:3] == [build, media, play]]
            if not sel:
                continue
            loads = [float(x) for r in sel for x in r[7:9]]
            print(f"| {media}p | {play} | {build} | {cell([int(r[4]) for r in sel])} | "
                  f"{cell([int(r[5]) for r in sel])} | {min(loads)}-{max(loads)} |")
PY
grep -h "marovane.video" "$OUT/stderr.log" | tail -5 || true
echo "$OUT"
