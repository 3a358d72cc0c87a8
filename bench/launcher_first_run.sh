#!/usr/bin/env bash
# First runs of the launcher on local default sites (scripts/local-site.sh):
# for each FILES folder a site whose game version holds the folder's files
# and the sample game library, made with the pack tool, our tracker
# registering it, our seeder sharing it and our lobby announcing both. Then
# ROUNDS rounds in which the launcher, in a fresh folder, downloads and
# checks every file of each site's version in turn, so that every size sees
# the same load. Its processor time (user and system, from /proc) is read
# when the lobby's version reaches it and when it loads the game library of
# the downloaded version, and its private memory (anonymous resident memory
# and swap, what Wine counts as the process's private bytes) is sampled every
# 0.1 s. Prints one line per run,
# "first run FILES DOWNLOAD_CPU_SECONDS TOTAL_CPU_SECONDS PEAK_PRIVATE_BYTES SECONDS",
# or "first run FILES failed: WHY" when nothing was stored for a minute, the
# run took longer than its patience or the library was loaded before every
# file was stored; "sites failed: WHY" when a site could not be made.
# Usage: launcher_first_run.sh BUILD_DIR WORK ROUNDS FILES... (with a display
# and the Wine environment set; WORK is a folder of the caller's own).
set -uo pipefail
build_dir=$(cd "$1" && pwd)
work=${2:?usage: launcher_first_run.sh BUILD_DIR WORK ROUNDS FILES...}
rounds=${3:?usage: launcher_first_run.sh BUILD_DIR WORK ROUNDS FILES...}
shift 3
patience=900
stall=60
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/local-site.sh"
trap stop_programs EXIT
ticks=$(getconf CLK_TCK)
declare -A lobby_ports news_formats counts

# The launcher's processor seconds so far (fields 14 and 15 of its stat).
cpu_seconds() {
    awk -v ticks="$ticks" '{ sub(/^.*\) /, ""); printf "%.2f", ($12 + $13) / ticks }' "/proc/$launcher_pid/stat"
}

# The launcher's private memory now, in bytes (0 once it has ended).
private_bytes() {
    awk '$1 == "RssAnon:" || $1 == "VmSwap:" { kib += $2 } END { print kib * 1024 }' \
        "/proc/$launcher_pid/status" 2>/dev/null || echo 0
}

# Waits until the trace holds TEXT, sampling the memory meanwhile; false
# with the reason in why on a stall (no file stored for $stall seconds), at
# the deadline or when the launcher ended.
watch_until() {
    local text=$1 stored last_stored=-1 moved=$SECONDS sample
    while ! trace_has "$text"; do
        launcher_gone && why="the launcher ended before its trace showed \"$text\"" && return 1
        [ $((SECONDS - started)) -gt $patience ] && why="not done within $patience s" && return 1
        stored=$(trace_count "[BT] Stored")
        if [ "$stored" != "$last_stored" ]; then
            last_stored=$stored
            moved=$SECONDS
        elif [ $((SECONDS - moved)) -gt $stall ]; then
            why="stalled: no file stored for $stall s after $stored of $count"
            return 1
        fi
        for _ in 1 2 3 4 5; do
            sample=$(private_bytes)
            [ "$sample" -gt "$peak" ] && peak=$sample
            sleep 0.1
        done
    done
}

# A site of its own for the files of folder: the version, tracker, seeder,
# lobby and news server.
make_site() {
    site=$work/site$1
    clear_site && mkdir -p "$site/source" && cp -r "$2/." "$site/source/" || return 1
    build_version || return 1
    start_tracker >/dev/null && start_seeder >/dev/null && start_lobby >/dev/null && start_news_server || return 1
    lobby_ports[$1]=$lobby_port
    news_formats[$1]=$news_format
    counts[$1]=$(($(find "$2" -type f | wc -l) + 1))
}

# One first run in a fresh launcher folder of site number index.
first_run() {
    local at_version at_load start end stored
    site=$work/site$1
    lobby_port=${lobby_ports[$1]}
    news_format=${news_formats[$1]}
    count=${counts[$1]}
    rm -rf "$site/game" && prepare_launcher || { echo "first run $count failed: preparing the launcher folder"; return; }
    peak=0
    started=$SECONDS
    start=$(date +%s.%N)
    start_launcher 1
    if watch_until "[IS] Got version from lobby" && at_version=$(cpu_seconds) &&
        watch_until "[RM] Load Library From File" && at_load=$(cpu_seconds); then
        end=$(date +%s.%N)
        stored=$(trace_count "[BT] Stored")
        if [ "$stored" -ge "$count" ]; then
            echo "first run $count $(awk -v a="$at_version" -v b="$at_load" 'BEGIN { printf "%.2f", b - a }')" \
                "$at_load $peak $(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f", b - a }')"
        else
            echo "first run $count failed: the game library was loaded with $stored of $count files stored"
        fi
    else
        echo "first run $count failed: $why"
    fi
    kill "$launcher_pid" 2>/dev/null
    wait "$launcher_pid" 2>/dev/null
    launcher_pid=""
}

index=0
for files in "$@"; do
    index=$((index + 1))
    make_site $index "$files" || { echo "sites failed: making the site of $files (see $site)"; exit 1; }
done
for _ in $(seq 1 "$rounds"); do
    for run in $(seq 1 $index); do
        first_run $run
    done
done
