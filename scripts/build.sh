#!/usr/bin/env bash
# Configures and builds into ./build (Ninja, RelWithDebInfo). Arguments go
# to the build: `--target zib` builds the application and what it needs
# (its resource folder and plugins), not the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${ZIB_BUILD_DIR:-$root/build}"
extra=()

# The resource folder needs the npm packages.
bash "$root/scripts/npm-deps.sh"

if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja "${extra[@]}" >/dev/null
fi
cmake --build "$build" -j"$(nproc)" "$@"
