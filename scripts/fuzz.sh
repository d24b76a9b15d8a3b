#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (build-fuzz, MAROVANE_FUZZ=ON), makes their seed
# corpora, replays each target's seeds and the kept reproducers of fuzz/regressions/<name>/, then
# fuzzes each target for a short while. Fails (exit 1) on any crash, leak, timeout, out-of-memory
# or undefined-behaviour report, printing which target failed, its report and the input.
#
# Environment: FUZZ_SECONDS (per target, default 30), FUZZ_JOBS (targets at once, default 4),
# BUILD_DIR (default build-fuzz), FUZZ_TARGETS (names, default all). Nothing in the source tree
# is written: the corpora grow in a scratch copy under $BUILD_DIR/fuzz-run, which also keeps the
# logs and the failing inputs of the last run.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
./scripts/setup.sh

BUILD_DIR=${BUILD_DIR:-build-fuzz}
FUZZ_SECONDS=${FUZZ_SECONDS:-30}
FUZZ_JOBS=${FUZZ_JOBS:-4}
ALL_TARGETS="composition ini imagesize chargen feed httpbody tables picture media"
read -r -a TARGETS <<<"${FUZZ_TARGETS:-$ALL_TARGETS}"

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DMAROVANE_FUZZ=ON >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)" --target marovane_fuzzers fuzz_corpora

FUZZ_BIN=$ROOT/$BUILD_DIR/fuzz
CORPORA=$FUZZ_BIN/corpora
RUN=$ROOT/$BUILD_DIR/fuzz-run
rm -rf "$RUN"
mkdir -p "$RUN/tmp" "$RUN/logs" "$RUN/artifacts" "$RUN/corpus"

# The targets make their per-process folders below TMPDIR. Sanitizer reports end the run.
export TMPDIR=$RUN/tmp
export LSAN_OPTIONS=suppressions=$ROOT/fuzz/lsan.supp
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
COMMON=(-timeout=10 -rss_limit_mb=2048 -print_final_stats=0)

# Runs one stage of one target; its log and status stay in $RUN.
run_stage() {
  local stage=$1 name=$2
  shift 2
  local log=$RUN/logs/$name.$stage.log
  if "$FUZZ_BIN/fuzz_$name" "${COMMON[@]}" -artifact_prefix="$RUN/artifacts/$name.$stage." \
      "$@" >"$log" 2>&1; then
    echo ok >"$RUN/logs/$name.$stage.status"
  else
    echo failed >"$RUN/logs/$name.$stage.status"
  fi
}

# Runs run_stage for every target, FUZZ_JOBS at a time.
for_all_targets() {
  local stage=$1 name
  for name in "${TARGETS[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$FUZZ_JOBS" ]; do wait -n || true; done
    "stage_$stage" "$name" &
  done
  wait
}

stage_replay() {
  local name=$1
  local dirs=("$CORPORA/$name")
  if [ -d "$ROOT/fuzz/regressions/$name" ]; then dirs+=("$ROOT/fuzz/regressions/$name"); fi
  run_stage replay "$name" -runs=0 "${dirs[@]}"
}

stage_fuzz() {
  local name=$1
  local corpus=$RUN/corpus/$name
  mkdir -p "$corpus"
  cp -r "$CORPORA/$name/." "$corpus/"
  if [ -d "$ROOT/fuzz/regressions/$name" ]; then cp -r "$ROOT/fuzz/regressions/$name/." "$corpus/"; fi
  run_stage fuzz "$name" -max_total_time="$FUZZ_SECONDS" "$corpus"
}

failed=0
report() {
  local stage=$1 name log
  for name in "${TARGETS[@]}"; do
    log=$RUN/logs/$name.$stage.log
    if [ "$(cat "$RUN/logs/$name.$stage.status" 2>/dev/null)" = ok ]; then
      echo "fuzz $stage $name: ok"
      continue
    fi
    failed=1
    echo "fuzz $stage $name: FAILED (log $log)"
    # The sanitizer's or libFuzzer's report, without the start-up lines.
    grep -v -E '^(INFO:|#[0-9]+ +(INITED|NEW|REDUCE|pulse|DONE|RELOAD)|MS: )' "$log" | tail -n 60 |
      sed 's/^/    /'
    ls "$RUN/artifacts/$name.$stage."* 2>/dev/null | sed 's/^/    input: /' || true
  done
}

echo "== Replaying the seed corpora and fuzz/regressions"
for_all_targets replay
report replay

echo "== Fuzzing each target for ${FUZZ_SECONDS} s"
for_all_targets fuzz
report fuzz

if [ "$failed" -ne 0 ]; then
  echo "fuzz: failures above; inputs and logs in $RUN"
  exit 1
fi
echo "fuzz: all targets clean"
