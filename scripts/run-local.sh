#!/usr/bin/env bash
# The local default: a launcher folder with a DebugConfig.cfg that turns the
# trace log on; starts the launcher, takes a picture of its window and closes it
# through the driver of the tests.
# Usage: run-local.sh BUILD_DIR (called by run.sh, with a display).
set -euo pipefail
build_dir=$1
site="$build_dir/local"
rm -rf "$site"
mkdir -p "$site"
cp "$build_dir/VKShell/VKShell_NDX_XJ.exe" "$site/"
printf 'tracelog true\r\n' > "$site/DebugConfig.cfg"

cd "$site"
wine VKShell_NDX_XJ.exe -u &
launcher=$!
for _ in $(seq 1 60); do
    sleep 0.5
    xwininfo -root -tree 2>/dev/null | grep -q '"VELKOR"' && break
done
sleep 1
import -window root "$site/launcher.png" 2>/dev/null || true
window=$(xwininfo -root -tree 2>/dev/null | grep '"VELKOR"' | awk '{print $1}' | head -1)
if [ -n "$window" ]; then
    echo "the launcher showed its window \"VELKOR\"; picture: $site/launcher.png"
    # The driver of the tests plays the player: it sends the close command.
    wine "$build_dir/tests/VKShellDriver.exe" close 10000 || true
    for _ in $(seq 1 20); do
        kill -0 "$launcher" 2>/dev/null || break
        sleep 0.5
    done
    if kill -0 "$launcher" 2>/dev/null; then
        echo "the launcher did not close its window; stopping it"
        kill "$launcher" || true
    fi
else
    echo "the launcher showed no window"
fi
wait "$launcher" || true
echo "trace log:"
for log in "$site"/Log/*Trace*.log; do
    [ -f "$log" ] && iconv -f UTF-16 -t UTF-8 "$log"
done
echo "exit: launcher ended"
