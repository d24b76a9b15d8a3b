#!/usr/bin/env bash
# Runs one test program on folders of its own (see own-folders.sh), made fresh in the temporary
# folder and removed when the program ends, so that the suite leaves the user's home and
# temporary folder as it found them and no test sees what another keeps. The program's exit
# status is passed on; a program ended by a signal ends this script by the same signal, so that
# CTest reports a crash as a crash. Every test of CTest runs through it (cmake/Marovane.cmake).
# The folder's name is short: the editor's local sockets lie in the runtime folder (or in a
# test's own temporary folder), and a socket's path may not be longer than 107 bytes.
# Usage: tests/run-test.sh <program> [arguments...]
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/own-folders.sh"
root=$(mktemp -d "${TMPDIR:-/tmp}/mt.XXXXXX") || exit 1
own_folders "$root" || { rm -rf "$root"; exit 1; }
"$@"
status=$?
rm -rf "$root"
if ((status > 128 && status <= 128 + 64)); then
  ulimit -c 0
  trap - "$((status - 128))"
  kill -s "$((status - 128))" $$
fi
exit "$status"
