#!/usr/bin/env bash
# Operator walk-through of the warnings of files that do not open or cannot be written, under a
# virtual X server with real X input: the sample composition opened through "Abrir", then a web
# page saved under a composition's name and a composition with a number out of range chosen in
# the same dialog; then "Salvar" into a folder where nothing may be written. Every warning names
# the file and says why in Portuguese; the composition stays as it was.
# The editor runs as the user "nobody" when the walk-through runs as root, who may write into
# any folder.
# Screenshots and the log go to the output folder.
# Usage: tests/walkthroughs/warnings.sh [output folder] [build folder] [display number]
set -euo pipefail
source "$(dirname "$0")/common.sh"
walkthrough_begin warnings 121 "$@"
SAMPLE="$(pwd)/tests/data/app/Abertura.xml"
mkdir -p "$WORK/projetos" "$WORK/projetos/SomenteLeitura"
cp "$SAMPLE" "$WORK/projetos/Abertura.xml"
# A web page under a composition's name.
printf '<?xml version="1.0"?>\r\n<html><body>Ola</body></html>\r\n' >"$WORK/projetos/Pagina.xml"
# A font size that no integer holds.
printf '<?xml version="1.0"?>\r\n<classes>\r\n  <Item0000 classname="TItemGCText">\r\n    <data name="FontSize" type="Integer">99999999999</data>\r\n  </Item0000>\r\n</classes>\r\n' \
  >"$WORK/projetos/Grande.xml"
printf '[marovane]\r\nSavePath=%s\r\n' "$WORK/projetos" >"$WORK/data/marovane/marovane.sav"

if [ "$(id -u)" = 0 ]; then
  chown -R nobody "$WORK"
  REAL_EXE=$EXE
  EXE="$WORK/as-nobody.sh"
  printf '#!/bin/sh\nexec setpriv --reuid=nobody --regid=nogroup --clear-groups %q "$@"\n' \
    "$REAL_EXE" >"$EXE"
  chmod 755 "$EXE"
fi
chmod 555 "$WORK/projetos/SomenteLeitura"

ABRIR=(1015 23); SALVAR=(1093 23)
# Waits (at most 20 seconds) until a window whose title matches is shown.
wait_window() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  echo "no window \"$1\"" >&2
  return 1
}
# Clicks the button and answers its file dialog with the path; the warning that follows is
# waited for when the third argument is "warning".
choose() {
  click_at "$1" "$2"
  wait_window "$3"
  # The dialog selects the name it shows once it has read the folder: typing comes after.
  sleep 1.5
  answer_dialog "$4"
  [ "${5:-}" != warning ] || { wait_window "^Marovane$"; sleep 0.5; }
}

start_editor 2
# "Abrir": the sample is opened.
choose "${ABRIR[@]}" "^Abrir Compos" "$WORK/projetos/Abertura.xml"
shot 1-opened.png

# A web page: no composition in it.
choose "${ABRIR[@]}" "^Abrir Compos" "$WORK/projetos/Pagina.xml" warning
shot 2-warning-other-document.png
xdotool key Return
sleep 1

# A number out of range.
choose "${ABRIR[@]}" "^Abrir Compos" "$WORK/projetos/Grande.xml" warning
shot 3-warning-out-of-range.png
xdotool key Return
sleep 1
shot 4-composition-kept.png

# "Salvar" into a folder where nothing may be written.
choose "${SALVAR[@]}" "^Salvar Compos" "$WORK/projetos/SomenteLeitura/Abertura.xml" warning
shot 5-warning-save.png
xdotool key Return
sleep 1
shot 6-after-save.png
kill "$pid"
wait "$pid" || true
grep -i "did not load\|cannot" "$OUT/stderr.log" >"$OUT/log-lines.txt" || true
echo "$OUT"
