#!/usr/bin/env bash
# Runs one test program under Wine for ctest. The program's output goes through
# a file: processes that Wine starts on first use (its services, the desktop)
# inherit the program's output handles and live on, and a pipe held by them
# would keep ctest waiting after the program has ended.
output=$(mktemp)
wine "$@" >"$output" 2>&1
status=$?
cat "$output"
rm -f "$output"
exit $status
