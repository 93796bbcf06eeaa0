#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
build="${ZIB_BUILD_DIR:-$root/build}"
cd "$build"
# Half as many tests as cores at once (at least two): a test keeps about two
# cores busy (its own threads, the browsers and servers it drives), and a
# crowded machine spends more time switching between them than testing.
jobs=$(( $(nproc) / 2 ))
[ "$jobs" -ge 2 ] || jobs=2
# Each test process adds the tests it skipped (a missing peer outside CI)
# to this file; they are named at the end, whichever CTest entry held them.
export ZIB_SKIPPED_TESTS_FILE="$build/Testing/skipped-tests.txt"
mkdir -p "$build/Testing"
rm -f "$ZIB_SKIPPED_TESTS_FILE"
status=0
ctest -j"$jobs" --output-on-failure --timeout 600 "$@" || status=$?
if [ -s "$ZIB_SKIPPED_TESTS_FILE" ]; then
  echo
  echo "Skipped tests ($(sort -u "$ZIB_SKIPPED_TESTS_FILE" | wc -l)):"
  sort -u "$ZIB_SKIPPED_TESTS_FILE" | sed 's/^/  /'
else
  echo
  echo "Skipped tests: none"
fi
exit "$status"
