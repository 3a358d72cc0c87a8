#!/usr/bin/env bash
# Builds everything and runs every test under Wine (windows under Xvfb).
# Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}

bash "$root/scripts/build.sh" "$build_dir"
source "$root/scripts/suite.sh"
start_test_wine
trap stop_test_wine EXIT
run_suite
