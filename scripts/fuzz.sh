#!/usr/bin/env bash
# Runs one fuzz target for SECONDS with a random seed (or SEED when given) in
# the build folder's Wine prefix, and prints its inputs per second, the
# results and lines it reached and any fault, whose input it writes to
# BUILD_DIR/fuzz-failures. A failing input runs again alone with
#   wine BUILD_DIR/tests/fuzz_TARGET.exe --run FILE
# Usage: fuzz.sh TARGET SECONDS [SEED]   (targets: ls BUILD_DIR/tests/fuzz_*.exe)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
if [ $# -lt 2 ]; then
    echo "usage: $0 TARGET SECONDS [SEED]" >&2
    exit 2
fi
target=$1
seconds=$2
seed=${3:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}
program="$build_dir/tests/fuzz_$target.exe"
if [ ! -f "$program" ]; then
    echo "no fuzz target $target in $build_dir/tests (build first: scripts/build.sh)" >&2
    exit 2
fi
source "$root/scripts/wine-env.sh"
# Runs started side by side make the prefix once.
(
    flock 9
    [ -f "$WINEPREFIX/system.reg" ] || prepare_wine
) 9>"$build_dir/.fuzz-prefix.lock"
# As ctest runs the targets: assertions report no call stack (loading every
# module's symbols for one takes seconds under Wine).
export WINEDLLOVERRIDES="mshtml,winemenubuilder.exe,dbghelp=d"
cd "$build_dir"
echo "fuzz $target: seed $seed for $seconds s"
exec wine "$program" --seed "$seed" --seconds "$seconds"
