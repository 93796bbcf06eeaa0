#!/usr/bin/env bash
# Builds the sanitizer build (address and undefined-behaviour checks, in
# ./build-asan) and runs the reader fuzz there for a while: mutated stored
# pages go through the stored-page reader, and mutated form pages through the
# form-field and page-settings readers it hands their rules to. Two runs with
# different start values go side by side.
#
#   scripts/fuzz.sh [seconds]     (default 600)
#   ZIB_FUZZ_START                start value of the first run (default 1; the second takes the next)
#   ZIB_ASAN_BUILD_DIR            the sanitizer build folder
# Each run keeps its last input in build-asan/reader-fuzz-last-<start value>.html, so
# a crash's input is at hand.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${ZIB_ASAN_BUILD_DIR:-$root/build-asan}"
seconds="${1:-600}"
first="${ZIB_FUZZ_START:-1}"

# The resource folder needs the npm packages.
bash "$root/scripts/npm-deps.sh"
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DZIB_SANITIZE=ON >/dev/null
fi
cmake --build "$build" --target test_pagefile

cd "$build"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# A checked read runs several times slower than a plain one.
export ZIB_FUZZ_READ_MS="${ZIB_FUZZ_READ_MS:-30000}"
pids=()
for s in "$first" "$((first + 1))"; do
  ZIB_FUZZ_SECONDS="$seconds" ZIB_FUZZ_START="$s" ZIB_FUZZ_KEEP="$build/reader-fuzz-last-$s.html" \
    ./test_pagefile --gtest_filter='ReaderFuzz.*' >"$build/reader-fuzz-$s.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  s=$((first + i))
  if wait "${pids[$i]}"; then
    echo "fuzz run $s: clean ($(grep -o '[0-9]* reads in [0-9]* ms' "$build/reader-fuzz-$s.log" | tail -1))"
  else
    status=1
    echo "fuzz run $s FAILED; its output follows (last input: $build/reader-fuzz-last-$s.html)"
    tail -60 "$build/reader-fuzz-$s.log"
  fi
done
exit "$status"
