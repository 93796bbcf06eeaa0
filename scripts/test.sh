#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with CTest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh"
build="${ZIB_BUILD_DIR:-$root/build}"
cd "$build"
ctest -j"$(nproc)" --output-on-failure --timeout 600 "$@"
