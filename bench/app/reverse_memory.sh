#!/usr/bin/env bash
# Peak memory of the whole editor while it plays a long-group H.264 file backwards, against
# forward play of the same file, in the same run. The file: 60 s of ffmpeg's testsrc2 at
# 1920 x 1080, 25 frames/s, its time and frame number drawn large at the top (readable on the
# preview), libx264 at its defaults (a key frame every 250 pictures), made once in
# a scratch folder removed at exit. Each run starts the real editor under /usr/bin/time -v on a
# virtual X server (tests/walkthroughs/common.sh) with a lower third of five items from its
# command line, and with real X input chooses the file with "Fundo...", picks "HD1080 25p" in the
# format list, starts the composition and presses the transport's play. After FORWARD_S seconds
# a forward run plays on for REVERSE_S seconds more; a reverse run presses reverse, moves the seek
# bar to its end (End on the bar) and plays backwards for REVERSE_S seconds. VmRSS and VmHWM of
# the editor are sampled from /proc every half second (rss-<run>.csv: seconds after play, MiB). Forward and reverse runs alternate,
# ROUNDS of each. Per run it prints the peak RSS at the end of the forward part and at the end
# (VmHWM, and /usr/bin/time's maximum), the load average, and the medians (lowest-highest).
# The reverse runs keep two screenshots of the preview playing backwards, one second apart.
# Usage: bench/app/reverse_memory.sh [output folder] [build folder] [display number]
# Environment: ROUNDS (3), FORWARD_S (20), REVERSE_S (30, at least 21).
set -euo pipefail
# shellcheck source=tests/walkthroughs/common.sh
source "$(dirname "$0")/../../tests/walkthroughs/common.sh"
walkthrough_begin reverse-memory 131 "${1:-build/reverse-memory}" "${2:-build}" "${3:-131}"
ROUNDS=${ROUNDS:-3}
FORWARD_S=${FORWARD_S:-20}
REVERSE_S=${REVERSE_S:-30}
EDITOR=$EXE
rm -f "$OUT"/time-*.txt "$OUT"/rss-*.csv "$OUT/results.txt"

CLIP="$WORK/fundo 1080p25 gop250.mp4"
echo "making the file (60 s of 1080p25, libx264 defaults)..."
FONT=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
ffmpeg -loglevel error -y -nostdin -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=60 \
  -vf "drawtext=fontfile=$FONT:text='%{pts\\:hms}  %{n}':fontsize=110:fontcolor=white:box=1:boxcolor=black:x=(w-tw)/2:y=40" \
  -c:v libx264 -pix_fmt yuv420p -threads 4 "$CLIP"
ffprobe -v error -select_streams v -skip_frame nokey -show_entries frame=pts_time \
  -of csv=p=0 "$CLIP" | tr -d , | tr '\n' ' ' | sed 's/^/key frames at (s): /' >"$OUT/key-frames.txt"
cat "$OUT/key-frames.txt"
echo

# A lower third of five items in "HD1080 25p" (entry 12 of the format list, kept by the first
# item): the sample's bar and two texts, and a red tag with its text.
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

run() {
  local mode=$1 round=$2
  local tag="$mode-$round" load0 load1
  load0=$(cut -d' ' -f1 /proc/loadavg)
  # Each run starts from the same settings: nothing chosen before.
  rm -rf "$WORK/data/marovane" "$WORK/config" "$WORK/cache"
  mkdir -p "$WORK/data/marovane" "$WORK/config" "$WORK/cache"
  EXE=/usr/bin/time
  start_editor 4 -v -o "$OUT/time-$tag.txt" "$EDITOR" "$COMPOSITION" 1 Terco
  local editor
  # shellcheck disable=SC2154 # pid: /usr/bin/time's, set by start_editor
  editor=$(pgrep -P "$pid" -x marovane)
  # "Fundo...": the file's path typed into the dialog, then Enter.
  click_at "${FUNDO[@]}"
  sleep 1
  xdotool key ctrl+a
  xdotool type --delay 15 "$CLIP"
  sleep 0.5
  xdotool key Return
  sleep 3
  # The format list: "HD1080 25p" is its 13th entry.
  click_at "${FORMAT[@]}"
  xdotool key Home
  for _ in $(seq 12); do xdotool key Down; done
  xdotool key Return
  sleep 1
  [ "$round" = 1 ] && shot "$mode-1-format-and-file.png"
  click_at "${COMPOSITION_PLAY[@]}"
  click_at "${PLAY[@]}"
  PLAY_US=$(now_us)
  : >"$OUT/rss-$tag.csv"
  sample_until "$editor" "$OUT/rss-$tag.csv" $((PLAY_US + FORWARD_S * 1000000))
  local forward_hwm
  forward_hwm=$(memory "$editor" | cut -d' ' -f2)
  [ "$round" = 1 ] && shot "$mode-2-forward.png"
  local end_us
  end_us=$(($(now_us) + REVERSE_S * 1000000))
  if [ "$mode" = reverse ]; then
    # Reverse first, then the seek bar to its end: a forward play sought to the end would loop.
    click_at "${REVERSE[@]}"
    click_at "${SEEK_HANDLE[@]}"
    xdotool key End
    if [ "$round" = 1 ]; then
      sample_until "$editor" "$OUT/rss-$tag.csv" $((end_us - 20 * 1000000))
      shot "$mode-3-backwards-a.png"
      sleep 1
      shot "$mode-4-backwards-b.png"
    fi
  fi
  sample_until "$editor" "$OUT/rss-$tag.csv" "$end_us"
  local end_hwm
  end_hwm=$(memory "$editor" | cut -d' ' -f2)
  load1=$(cut -d' ' -f1 /proc/loadavg)
  kill "$editor"
  wait "$pid" || true
  local time_max
  time_max=$(awk '/Maximum resident set size/ { printf "%d", $NF / 1024 }' "$OUT/time-$tag.txt")
  echo "$mode $round $forward_hwm $end_hwm $time_max $load0 $load1" | tee -a "$OUT/results.txt"
}

echo "mode round forward-part-VmHWM-MiB end-VmHWM-MiB time-max-RSS-MiB load-start load-end"
for r in $(seq "$ROUNDS"); do
  run forward "$r"
  run reverse "$r"
done

# Medians with their range, per mode.
python3 - "$OUT/results.txt" <<'PY'
import statistics, sys
rows = [l.split() for l in open(sys.argv[1])]
for mode in ("forward", "reverse"):
    sel = [r for r in rows if r[0] == mode]
    for i, name in ((2, "VmHWM after the forward part"), (3, "VmHWM at the end"), (4, "time -v maximum RSS")):
        v = [int(r[i]) for r in sel]
        print(f"{mode}: {name}: median {statistics.median(v):.0f} MiB ({min(v)}-{max(v)})")
    loads = [float(x) for r in sel for x in r[5:7]]
    print(f"{mode}: load average {min(loads)}-{max(loads)}")
PY
grep -h "marovane.video" "$OUT/stderr.log" | tail -5 || true
echo "$OUT"
