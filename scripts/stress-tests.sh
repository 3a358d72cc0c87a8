#!/usr/bin/env bash
# Runs the whole test suite N times in a row while the machine is loaded, and
# prints every failure with its run and test name. Not part of CI.
# Usage: stress-tests.sh N
# The load: STRESS_BURNERS busy loops beside the suite (default: half the
# processors), each ended after STRESS_BURN_SECONDS (default 3600) at the
# latest and all of them when the script ends.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$root/build}
runs=${1:?usage: stress-tests.sh N}
burners=${STRESS_BURNERS:-$(( $(nproc) / 2 ))}
burn_seconds=${STRESS_BURN_SECONDS:-3600}
logs=$(mktemp -d)
burner_pids=()

start_burners() {
    local i
    for ((i = 0; i < burners; i++)); do
        timeout "$burn_seconds" sh -c 'while :; do :; done' &
        burner_pids+=($!)
    done
}

cleanup() {
    local pid
    for pid in "${burner_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    stop_test_wine
}

# The failures of one run's output: every failed test case, then every test
# program that failed without naming one (a crash or a time-out).
report_failures() {
    local run=$1 log=$2
    grep -E '^\[  FAILED  \] [^ ]+ \([0-9]+ ms\)' "$log" | sed -E "s/^\[  FAILED  \] ([^ ]+).*/run $run: FAILED \1/" || true
    grep -E '^[[:space:]]*[0-9]+ - .* \((Failed|Timeout|SEGFAULT|Child aborted|Exception)' "$log" |
        sed -E "s/^[[:space:]]*[0-9]+ - /run $run: program /" || true
}

bash "$root/scripts/build.sh" "$build_dir"
source "$root/scripts/suite.sh"
start_test_wine
trap cleanup EXIT
start_burners
echo "stress: $runs runs beside $burners busy loops on $(nproc) processors"

failed_runs=0
for ((run = 1; run <= runs; run++)); do
    log="$logs/run-$run.log"
    start=$(date +%s)
    if run_suite >"$log" 2>&1; then
        echo "run $run: passed in $(( $(date +%s) - start )) s"
    else
        failed_runs=$((failed_runs + 1))
        echo "run $run: FAILED in $(( $(date +%s) - start )) s (output in $log)"
        report_failures "$run" "$log"
    fi
done
echo "stress: $failed_runs of $runs runs failed"
[ "$failed_runs" -eq 0 ]
