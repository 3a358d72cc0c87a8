#!/usr/bin/env bash
# The local default, on loopback: a sample game version made from the sample
# game library with the pack tool, our tracker registering it and our seeder
# sharing it, our lobby announcing the tracker and the version, and our news
# server, each on a port the system chooses; then two runs of the launcher in
# a fresh folder whose developer options name the lobby and the news page. The first run connects the
# lobby, learns the tracker and the version from it, downloads and verifies
# the game files, records the version and loads the game library; the driver
# of the tests then logs in through the window, the lobby accepts the session
# and the sample game runs. The second run finds the recorded version valid,
# fetches nothing, and the game runs again after the login.
# Says what it does in one line per stage, keeps the full output of the
# tools, the launcher's and the tools' traces and the driver's in log files
# of the site folder, names them at the end, and ends with one line "local
# default: game ran, exit code N" or "local default: failed at STEP" (then a
# non-zero exit).
# Usage: run-local.sh BUILD_DIR SITE (called by run.sh and by the test suite,
# with a display and the Wine environment set). SITE is a folder of the
# caller's own; everything in it but the set-up logs install.log and build.log
# is removed first.
set -uo pipefail
build_dir=$(cd "$1" && pwd)
site=${2:?usage: run-local.sh BUILD_DIR SITE}
account=localplayer
# A password made for this run only: it must appear in no trace line.
password="pw$$x$RANDOM$RANDOM"
source "$(dirname "${BASH_SOURCE[0]}")/local-site.sh"

fail() {
    save_logs
    show_failure_context
    name_logs
    echo "local default: failed at $1"
    exit 1
}

trap stop_programs EXIT

# What the window's progress line (control 1007) showed once the version was
# playable (the account typed and LOGIN enabled) until it cleared (at most 30
# seconds), each text without its colour tags, through RUN's driver log; an
# empty line reads "no progress line".
progress_line() {
    local driver=$build_dir/tests/VKShellDriver.exe log=$site/driver-$1.log
    wine "$driver" type "$account" "$password" 60000 >> "$log" 2>&1 || return 1
    wine "$driver" watch 1007 30000 >> "$log" 2>&1 || return 1
    grep -aF "control 1007 shows" "$log" | tr -d '\r' | sed 's/.*shows //; s/<[^>]*>//g; s/^""$/no progress line/' |
        paste -sd '|' | sed 's/|/, then /g'
}

# The address the first run's news page was sent to, and how the news server
# answered it.
news_page() {
    local address path answers
    address=$(trace_text | grep -aF "[SHELL] News page " | head -1 | sed 's/.*News page //' | tr -d '\r')
    [ -n "$address" ] || return 1
    path=/${address#http://*/}
    answers=$(grep -acF "[NEWS] GET $path 200" "$site/news.log")
    stage "news page: the launcher navigated to $address; requests the news server answered for it: $answers"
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
    local shown
    start_launcher 1
    wait_for 60 trace_has "[IS] Got version from lobby" || return 1
    wait_for 60 game_stored || return 1
    shown=$(progress_line 1) || return 1
    log_in_and_play 1 || return 1
    stage "first launcher run: got the version from the lobby, stored $(trace_count "[BT] Stored") files," \
        "the window showed $shown, the game ran, exit code $launcher_code"
}

# The recorded version is found valid and nothing is fetched again: no
# second update and no file stored after the first run's.
second_run() {
    local updates stored shown
    updates=$(trace_count "[SHELL] Update to")
    stored=$(trace_count "[BT] Stored")
    start_launcher 2
    wait_for 60 trace_has "[SHELL] Local version is valid" || return 1
    shown=$(progress_line 2) || return 1
    import -window root "$site/launcher.png" 2> /dev/null
    log_in_and_play 2 || return 1
    [ "$(trace_count "[SHELL] Update to")" = "$updates" ] && [ "$(trace_count "[BT] Stored")" = "$stored" ] ||
        return 1
    stage "second launcher run: the recorded version was valid, nothing fetched, the window showed $shown," \
        "the game ran, exit code $launcher_code"
}

# The game ran with the lobby's framework and the typed account.
game_record_ok() {
    grep -q "^username=$account" "$site/game/VELKOR/GameRun.txt" &&
        grep -q "^framework=yes" "$site/game/VELKOR/GameRun.txt"
}

# The launcher's and the tools' engine logs as UTF-8 files of the site.
save_logs() {
    trace_text > "$site/launcher-trace.log"
    logs_of game Error > "$site/launcher-errors.log"
    for program in lobby tracker seeder; do
        logs_of $program Trace > "$site/$program-trace.log"
        logs_of $program Error > "$site/$program-errors.log"
    done
    cp "$site/game/VELKOR/GameRun.txt" "$site/game-record.log" 2>/dev/null
}

# What a failed run leaves to read first: the launcher's last trace lines
# and its errors.
show_failure_context() {
    [ -s "$site/launcher-trace.log" ] || return 0
    echo "=== the last lines of the launcher's trace (launcher-trace.log)"
    tail -n 25 "$site/launcher-trace.log"
    if [ -s "$site/launcher-errors.log" ]; then
        echo "=== the launcher's errors (launcher-errors.log)"
        tail -n 15 "$site/launcher-errors.log"
    fi
}

name_logs() {
    local names=()
    for log in "$site"/*.log; do
        [ -s "$log" ] && names+=("$(basename "$log")")
    done
    stage "logs in $site: ${names[*]:-none}"
    [ -f "$site/launcher.png" ] && stage "the window with its progress line: $site/launcher.png"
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

clear_site || fail "clearing the folder $site"
stage "making the sample version $version of $product"
build_version || fail "building the sample game version"
start_tracker || fail "starting the tracker"
start_seeder || fail "starting the seeder"
start_lobby || fail "starting the lobby"
start_news_server || fail "starting the news server"
prepare_launcher || fail "preparing the launcher folder"
first_run || fail "the first run (lobby, download, login)"
game_record_ok || fail "the first run's game record (no user name $account or no framework)"
news_page || fail "the first run's news page (no navigation in the launcher's trace)"
grep -q '^lobby chat room=' "$site/game/VELKOR/GameRun.txt" || fail "the sample game's chat in the lobby"
stage "the sample game in the lobby's room: $(grep -m1 '^lobby chat room=' "$site/game/VELKOR/GameRun.txt" | tr -d '\r')"
grep -q '^lobby match=107200 ' "$site/game/VELKOR/GameRun.txt" || fail "the sample game's match in the lobby"
stage "the sample game's match: $(grep -m1 '^lobby match=' "$site/game/VELKOR/GameRun.txt" | tr -d '\r')"
grep -q '^lobby buddy chat from=' "$site/game/VELKOR/GameRun.txt" || fail "the sample game's buddy line"
stage "the sample game's buddies: $(grep -m1 '^lobby buddy login=' "$site/game/VELKOR/GameRun.txt" | tr -d '\r'), $(grep -m1 '^lobby buddy chat from=' "$site/game/VELKOR/GameRun.txt" | tr -d '\r')"
grep -q '^lobby news=102000: ' "$site/game/VELKOR/GameRun.txt" || fail "the sample game's news from the lobby"
stage "the sample game's news: $(grep -m1 '^lobby news=' "$site/game/VELKOR/GameRun.txt" | tr -d '\r')"
grep -q '^lobby exchange items=1 .* buy=115000' "$site/game/VELKOR/GameRun.txt" || fail "the sample game's purchase at the exchange"
stage "the sample game at the exchange: $(grep -m1 '^lobby exchange' "$site/game/VELKOR/GameRun.txt" | tr -d '\r')"
second_run || fail "the second run (recorded version, login)"
game_record_ok || fail "the second run's game record (no user name $account or no framework)"
save_logs
if all_output | grep -qF "$password"; then
    fail "the password check (it appears in a log)"
fi
name_logs
echo "local default: game ran, exit code $launcher_code"
