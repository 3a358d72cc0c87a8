#!/usr/bin/env bash
# Builds the launcher and runs it on the local default under Wine (Xvfb when no
# display is set), then reports what it showed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}

bash "$root/scripts/build.sh" "$build_dir" >/dev/null
source "$root/scripts/wine-env.sh"
prepare_wine

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a bash "$root/scripts/run-local.sh" "$build_dir"
fi
exec bash "$root/scripts/run-local.sh" "$build_dir"
