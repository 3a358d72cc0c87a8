#!/usr/bin/env bash
# Installs what is missing, builds the launcher and runs it on the local
# default under Wine (Xvfb when no display is set). Says what it does in one
# line per stage; the full output of each stage goes to log files in
# BUILD_DIR/local, which the last lines name.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
site=$build_dir/local

# run_stage TEXT LOG COMMAND...: one line for the stage, the command's output
# in the site's LOG; on a failure its last lines and the verdict.
run_stage() {
    local text=$1 log=$site/$2
    shift 2
    echo "run: $text (log: $log)"
    if ! "$@" > "$log" 2>&1; then
        tail -n 20 "$log"
        echo "local default: failed at $text"
        exit 1
    fi
}

rm -rf "$site"
mkdir -p "$site"
run_stage "installing what is missing" install.log bash "$root/scripts/install-deps.sh"
grep -h '^installing:' "$site/install.log" | sed 's/^/run: /' || echo "run: nothing was missing"
run_stage "building the launcher, the tools and the tests" build.log bash "$root/scripts/build.sh" "$build_dir"
source "$root/scripts/wine-env.sh"
echo "run: preparing the Wine prefix $WINEPREFIX"
prepare_wine

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a bash "$root/scripts/run-local.sh" "$build_dir" "$site"
fi
exec bash "$root/scripts/run-local.sh" "$build_dir" "$site"
