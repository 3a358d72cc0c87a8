#!/usr/bin/env bash
# Builds everything and runs every test under Wine (windows under Xvfb).
# Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}

bash "$root/scripts/build.sh" "$build_dir"
source "$root/scripts/wine-env.sh"
prepare_wine

# One persistent Wine server for the whole run, so that no test program pays for
# its start; stopped afterwards.
wineserver -p >/dev/null 2>&1 </dev/null
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
cd "$build_dir"
xvfb-run -a ctest --output-on-failure -j"$(nproc)"
