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
ctest -j"$jobs" --output-on-failure --timeout 600 "$@"
