#!/usr/bin/env bash
# Runs one test program under Wine for ctest. The program's output goes through
# a file: processes that Wine starts on first use (its services, the desktop)
# inherit the program's output handles and live on, and a pipe held by them
# would keep ctest waiting after the program has ended.
# A test program that ends before its run is complete (a fault that the
# process's crash handling turns into an ordinary exit, say) fails even when
# its exit code says 0: the test framework writes the marker file named in
# TEST_PREMATURE_EXIT_FILE when the run starts and removes it when the run is
# over. Programs without the test framework never write it.
output=$(mktemp)
marker=$(mktemp -u)
export TEST_PREMATURE_EXIT_FILE="Z:${marker//\//\\}"
wine "$@" >"$output" 2>&1
status=$?
cat "$output"
rm -f "$output"
if [ -e "$marker" ]; then
    echo "$(basename "$1") ended before its tests had run to the end"
    rm -f "$marker"
    [ "$status" -ne 0 ] || status=1
fi
exit $status
