#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application.
# Arguments go to the application, e.g. --edition "Brask Forms" or a page document to open.
# With nothing but an edition, the page window opens on an empty page.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" >/dev/null
args=("$@")
rest=()
for ((i = 0; i < ${#args[@]}; i++)); do
  if [ "${args[$i]}" = "--edition" ]; then i=$((i + 1)); continue; fi
  rest+=("${args[$i]}")
done
if [ ${#rest[@]} -eq 0 ]; then args+=(--window); fi
exec "${ZIB_BUILD_DIR:-$root/build}/zib" "${args[@]}"
