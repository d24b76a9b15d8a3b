#!/usr/bin/env bash
# Runs the suite of a built tree once more as a user would on a machine of their own: HOME and
# TMPDIR point at fresh, empty folders and no XDG_* folder is set. Fails when a test fails or when
# anything is left in either folder afterwards, naming what was left.
# Usage: scripts/check-leftovers.sh [build folder (default build)] [ctest arguments...]
# The build folder must not lie inside the checked folders: they are made in the temporary folder
# this script was started with and removed at its end. Their names are short, as the tests' own
# folders in them hold local sockets, whose paths may not be longer than 107 bytes.
set -uo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
shift || true
[ -f "$build/CTestTestfile.cmake" ] || { echo "no tests in $build: build first" >&2; exit 1; }

home=$(mktemp -d "${TMPDIR:-/tmp}/lh.XXXXXX") || exit 1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/lt.XXXXXX") || { rm -rf "$home"; exit 1; }
trap 'rm -rf "$home" "$tmp"' EXIT

status=0
env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u XDG_CACHE_HOME -u XDG_STATE_HOME -u XDG_RUNTIME_DIR \
  HOME="$home" TMPDIR="$tmp" \
  ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" "$@" || status=1

# Everything left, as the user would find it: ~/... and $TMPDIR/...; the contents of a folder a
# test made are listed too, which tells which test made it.
left=$( (cd "$home" && find . -mindepth 1 | sort | sed 's|^\.|~|') &&
  (cd "$tmp" && find . -mindepth 1 | sort | sed 's|^\.|$TMPDIR|'))
if [ -n "$left" ]; then
  echo "the tests left $(wc -l <<<"$left") entries in the user's home and temporary folder:"
  head -n 100 <<<"$left"
  status=1
else
  echo "the user's home and temporary folder are left as they were found"
fi
exit "$status"
