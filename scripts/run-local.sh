#!/usr/bin/env bash
# The local default, on loopback: a sample game version made from the sample
# game library with the pack tool, our tracker registering it and our seeder
# sharing it, and our lobby announcing the tracker and the version, each on a
# port the system chooses; then two runs of the launcher in a fresh folder
# whose developer options name only the lobby. The first run connects the
# lobby, learns the tracker and the version from it, downloads and verifies
# the game files, records the version and loads the game library; the driver
# of the tests then logs in through the window, the lobby accepts the session
# and the sample game runs. The second run finds the recorded version valid,
# fetches nothing, and the game runs again after the login. Prints the
# launcher's trace, the game's record and where the picture of the window is,
# and ends with one line "local default: game ran, exit code N" or "local
# default: failed at STEP" (then a non-zero exit).
# Usage: run-local.sh BUILD_DIR (called by run.sh and by the test suite, with
# a display and the Wine environment set).
set -uo pipefail
build_dir=$(cd "$1" && pwd)
site="$build_dir/local"
product=VK_NDX_XJ
version=1.002
manifest=gamemain_v$version.qlmf
account=localplayer
# A password made for this run only: it must appear in no trace line.
password="pw$$x$RANDOM$RANDOM"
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

# How many trace lines of the launcher's runs so far hold TEXT.
trace_count() {
    trace_text | grep -cF "$1"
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
        -name VKManifest -version $version -needed) > "$site/packtool.log" 2>&1
}

# start_tool NAME PROGRAM ARGUMENTS...: runs the program from a folder of its
# own under the site (where its engine trace goes), its output in NAME.log.
start_tool() {
    local name=$1 program=$2
    shift 2
    mkdir -p "$site/$name" && cp "$program" "$site/$name/" || return 1
    (cd "$site" && exec wine "$name/$(basename "$program")" "$@") > "$site/$name.log" 2>&1 &
    tool_pids+=($!)
}

# The tracker hosts TCP and UDP at one port: the launcher tries the address
# the lobby announces over both, and over UDP the tracker introduces peers.
start_tracker() {
    start_tool tracker "$build_dir/tools/Tracker/VKTracker.exe" --host tcp://127.0.0.1:0 \
        --host udp://127.0.0.1:0 --versions versions || return 1
    wait_for 60 grep -q "Running" "$site/tracker.log" || return 1
    tracker_port=$(port_after "$site/tracker.log" "[TRACKER] Hosting")
    [ -n "$tracker_port" ]
}

start_seeder() {
    start_tool seeder "$build_dir/tools/Seeder/VKSeeder.exe" \
        --tracker "tcp://127.0.0.1:$tracker_port" --versions versions || return 1
    wait_for 90 grep -q "Serving" "$site/seeder.log"
}

# The lobby announces the tracker as its file server and accepts the version.
start_lobby() {
    start_tool lobby "$build_dir/tools/LobbyServer/VKLobby.exe" \
        --file-server "tcp://127.0.0.1:$tracker_port" --version $version || return 1
    wait_for 60 grep -q "Serving" "$site/lobby.log" || return 1
    lobby_port=$(port_after "$site/lobby.log" "[LOBBY] Serving")
    [ -n "$lobby_port" ]
}

# A fresh launcher folder: the executable and the developer options, which
# name the lobby as the only index server and nothing else to connect to.
prepare_launcher() {
    mkdir -p "$site/game" || return 1
    cp "$build_dir/VKShell/VKShell_NDX_XJ.exe" "$site/game/" || return 1
    printf 'tracelog true\r\nisaddress tcp://127.0.0.1:%s\r\n' "$lobby_port" > "$site/game/DebugConfig.cfg"
}

start_launcher() {
    rm -f "$site/game/VELKOR/GameRun.txt"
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

# The player logs in through the window (RUN: 1 or 2), the game runs and the
# launcher ends.
log_in_and_play() {
    wine "$build_dir/tests/VKShellDriver.exe" login "$account" "$password" 60000 \
        >> "$site/driver-$1.log" 2>&1 || return 1
    wait_for 60 test -s "$site/game/VELKOR/GameRun.txt" || return 1
    wait_launcher_end
}

# The downloaded library passed its check and is stored in its pack.
game_stored() {
    trace_has "[BT] Stored vkgamemain\\vkgamemain.dll"
}

first_run() {
    start_launcher 1
    wait_for 60 trace_has "[IS] Got version from lobby" || return 1
    wait_for 60 game_stored || return 1
    log_in_and_play 1
}

# The recorded version is found valid and nothing is fetched again: no
# second update and no file stored after the first run's.
second_run() {
    local updates stored
    updates=$(trace_count "[SHELL] Update to")
    stored=$(trace_count "[BT] Stored")
    start_launcher 2
    wait_for 60 trace_has "[SHELL] Local version is valid" || return 1
    # The picture once the progress line (control 1007) shows a text.
    wine "$build_dir/tests/VKShellDriver.exe" text 1007 60000 > "$site/driver-2.log" 2>&1 || return 1
    import -window root "$site/launcher.png" 2> /dev/null
    log_in_and_play 2 || return 1
    [ "$(trace_count "[SHELL] Update to")" = "$updates" ] && [ "$(trace_count "[BT] Stored")" = "$stored" ]
}

# The game ran with the lobby's framework and the typed account.
game_record_ok() {
    grep -q "^username=$account" "$site/game/VELKOR/GameRun.txt" &&
        grep -q "^framework=yes" "$site/game/VELKOR/GameRun.txt"
}

# Every text the launcher, the lobby and the tools wrote.
all_output() {
    trace_text
    logs_of game Error
    cat "$site"/*.log
    for program in lobby tracker seeder; do
        logs_of $program Trace
        logs_of $program Error
    done
}

report() {
    echo "=== the launcher's trace (both runs)"
    trace_text
    echo "=== the launcher's errors"
    logs_of game Error
    echo "=== the lobby, the tracker and the seeder, and their errors"
    cat "$site/lobby.log" "$site/tracker.log" "$site/seeder.log"
    logs_of lobby Error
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
start_lobby || fail "starting the lobby"
prepare_launcher || fail "preparing the launcher folder"
first_run || { report; fail "the first run (lobby, download, login)"; }
game_record_ok || { report; fail "the first run's game record (no user name $account or no framework)"; }
second_run || { report; fail "the second run (recorded version, login)"; }
report
game_record_ok || fail "the second run's game record (no user name $account or no framework)"
if all_output | grep -qF "$password"; then
    fail "the password check (it appears in a log)"
fi
echo "local default: game ran, exit code $launcher_code"
