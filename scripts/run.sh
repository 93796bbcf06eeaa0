#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application as a user
# meets it: the edition's welcome window. Arguments go to the application,
# e.g. --edition "Brask Forms", a page document or a site folder to open, or
# --window for a page window on an empty page.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
# The application alone: the tests build with scripts/test.sh.
bash "$root/scripts/build.sh" --target zib >/dev/null
exec "${ZIB_BUILD_DIR:-$root/build}/zib" "$@"
