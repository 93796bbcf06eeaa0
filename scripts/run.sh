#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application.
# Arguments go to the application, e.g. --edition "Brask Forms".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" >/dev/null
exec "${ZIB_BUILD_DIR:-$root/build}/zib" "$@"
