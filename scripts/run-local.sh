#!/usr/bin/env bash
# The local default, on loopback: a sample game version made from the sample
# game library with the pack tool, our tracker registering it and our seeder
# sharing it on ports the system chooses, and two runs of the launcher in a
# fresh folder in standalone mode against that tracker. The first run
# downloads and verifies the game files; the second mounts them, loads the
# game library from its pack, and the driver of the tests logs in through the
# window, so that the sample game runs. Prints the launcher's trace, the
# game's record and where the picture of the window is, and ends with one
# line "local default: game ran, exit code N" or "local default: failed at
# STEP" (then a non-zero exit).
# Usage: run-local.sh BUILD_DIR (called by run.sh and by the test suite, with
# a display and the Wine environment set).
set -uo pipefail
build_dir=$(cd "$1" && pwd)
site="$build_dir/local"
product=VK_NDX_XJ
manifest=gamemain_v1.002.qlmf
account=localplayer
# A password made for this run only: it must appear in no trace line.
password="pw$$x$RANDOM"
launcher_pid=""
tool_pids=()

fail() {
    echo "local default: failed at $1"
    exit 1
}

stop_programs() {
    [ -n "$launcher_pid" ] && kill "$launcher_pid" 2>/dev/null
    for pid in "${tool_pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    wait 2>/dev/null
}
trap stop_programs EXIT

# wait_for SECONDS COMMAND...: polls the command every 0.2 s until it
# succeeds (0) or the seconds have passed (1).
wait_for() {
    local tries=$(($1 * 5))
    shift
    for _ in $(seq 1 "$tries"); do
        "$@" && return 0
        sleep 0.2
    done
    return 1
}

# The logs of a program folder of the site (KIND: Trace or Error), as UTF-8.
logs_of() {
    for log in "$site/$1"/Log/*"$2"*.log; do
        [ -f "$log" ] && iconv -f UTF-16 -t UTF-8 "$log"
    done
}

# The launcher's trace logs of its runs so far.
trace_text() {
    logs_of game Trace
}

trace_has() {
    trace_text | grep -qF "$1"
}

# The port at the end of the first line of FILE that holds TEXT.
port_after() {
    grep -aF "$2" "$1" | head -1 | sed 's/.*:\([0-9]*\)[^0-9]*$/\1/'
}

build_version() {
    mkdir -p "$site/source" "$site/versions/$product" || return 1
    cp "$build_dir/tests/VKGameMain.dll" "$site/source/" || return 1
    (cd "$site" && wine "$build_dir/tools/PackTool/VKPackTool.exe" build source \
        "versions\\$product\\vkgamemain.qlp" vkgamemain "versions\\$product\\$manifest" \
        -name VKManifest -version 1.002 -needed) > "$site/packtool.log" 2>&1
}

# Each tool runs from a folder of its own, where its engine trace goes.
start_tracker() {
    mkdir -p "$site/tracker" && cp "$build_dir/tools/Tracker/VKTracker.exe" "$site/tracker/" || return 1
    (cd "$site" && exec wine tracker/VKTracker.exe --host tcp://127.0.0.1:0 \
        --versions versions) > "$site/tracker.log" 2>&1 &
    tool_pids+=($!)
    wait_for 60 grep -q "Running" "$site/tracker.log" || return 1
    tracker_port=$(port_after "$site/tracker.log" "[TRACKER] Hosting")
    [ -n "$tracker_port" ]
}

start_seeder() {
    mkdir -p "$site/seeder" && cp "$build_dir/tools/Seeder/VKSeeder.exe" "$site/seeder/" || return 1
    (cd "$site" && exec wine seeder/VKSeeder.exe \
        --tracker "tcp://127.0.0.1:$tracker_port" --versions versions) > "$site/seeder.log" 2>&1 &
    tool_pids+=($!)
    wait_for 90 grep -q "Serving" "$site/seeder.log"
}

# A fresh launcher folder: the executable, the developer options and the
# version's manifest in the game folder, which a developer hands a
# standalone run.
prepare_launcher() {
    mkdir -p "$site/game/VELKOR" || return 1
    cp "$build_dir/VKShell/VKShell_NDX_XJ.exe" "$site/game/" || return 1
    cp "$site/versions/$product/$manifest" "$site/game/VELKOR/" || return 1
    printf 'tracelog true\r\nstandalone %s\r\nfsaddress tcp://127.0.0.1:%s\r\n' "$manifest" "$tracker_port" \
        > "$site/game/DebugConfig.cfg"
}

start_launcher() {
    (cd "$site/game" && exec wine VKShell_NDX_XJ.exe -u) > "$site/launcher-$1.log" 2>&1 &
    launcher_pid=$!
}

launcher_gone() {
    ! kill -0 "$launcher_pid" 2>/dev/null
}

# Waits for the launcher to end; its exit code in launcher_code.
wait_launcher_end() {
    wait_for 60 launcher_gone || return 1
    wait "$launcher_pid"
    launcher_code=$?
    launcher_pid=""
}

# The downloaded library passed its check and is stored in its pack.
game_stored() {
    trace_has "[BT] Stored vkgamemain\\vkgamemain.dll"
}

first_run() {
    start_launcher 1
    wait_for 120 game_stored || return 1
    wine "$build_dir/tests/VKShellDriver.exe" close 60000 > "$site/driver-1.log" 2>&1 || return 1
    wait_launcher_end
}

second_run() {
    rm -f "$site/game/VELKOR/GameRun.txt"
    start_launcher 2
    # The picture once the progress line (control 1007) shows a text.
    wine "$build_dir/tests/VKShellDriver.exe" text 1007 60000 > "$site/driver-2.log" 2>&1 || return 1
    import -window root "$site/launcher.png" 2> /dev/null
    wine "$build_dir/tests/VKShellDriver.exe" login "$account" "$password" 60000 \
        >> "$site/driver-2.log" 2>&1 || return 1
    wait_for 60 test -s "$site/game/VELKOR/GameRun.txt" || return 1
    wait_launcher_end
}

report() {
    echo "=== the launcher's trace (both runs)"
    trace_text
    echo "=== the launcher's errors"
    logs_of game Error
    echo "=== the tracker and the seeder, and their errors"
    cat "$site/tracker.log" "$site/seeder.log"
    logs_of tracker Error
    logs_of seeder Error
    echo "=== the driver"
    cat "$site"/driver-*.log 2>/dev/null
    echo "=== what the sample game was given (VELKOR/GameRun.txt)"
    cat "$site/game/VELKOR/GameRun.txt" 2>/dev/null
    echo "=== the window with its progress line: $site/launcher.png"
}

rm -rf "$site"
mkdir -p "$site"
build_version || fail "building the sample game version"
start_tracker || fail "starting the tracker"
start_seeder || fail "starting the seeder"
prepare_launcher || fail "preparing the launcher folder"
first_run || { report; fail "the first run (download)"; }
second_run || { report; fail "the second run (game start)"; }
report
grep -q "^username=$account" "$site/game/VELKOR/GameRun.txt" || fail "the game's record (no user name $account)"
if trace_text | grep -qF "$password"; then
    fail "the password check (it appears in the trace)"
fi
echo "local default: game ran, exit code $launcher_code"
