# The local default's site on loopback, sourced by run-local.sh and by the
# launcher's benchmark (bench/launcher_first_run.sh): a game version made
# with the pack tool from the files of the site's source folder, our tracker
# registering it, our seeder sharing it, our lobby announcing the tracker and
# the version, our news server, and a fresh launcher folder whose developer
# options name the lobby and the news page. Each program runs from a folder of its own under the site
# (where its engine trace goes), its output in a log file of the site.
# The caller sets build_dir (the build folder) and site (a folder of its own),
# with a display and the Wine environment.
product=VK_NDX_XJ
version=1.002
manifest=gamemain_v$version.qlmf
launcher_pid=""
launcher_code=""
tool_pids=()

# One line of what the run is doing.
stage() {
    echo "run: $*"
}

stop_programs() {
    [ -n "$launcher_pid" ] && kill "$launcher_pid" 2>/dev/null
    for pid in "${tool_pids[@]}"; do
        kill "$pid" 2>/dev/null
    done
    wait 2>/dev/null
}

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

# What follows TEXT on the first line of FILE that holds it.
text_after() {
    grep -aF "$2" "$1" | head -1 | sed "s/.*$3//" | tr -d '\r'
}

clear_site() {
    mkdir -p "$site" &&
        find "$site" -mindepth 1 -maxdepth 1 ! -name install.log ! -name build.log -exec rm -rf {} +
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
    [ -n "$tracker_port" ] && stage "tracker on tcp://127.0.0.1:$tracker_port"
}

start_seeder() {
    start_tool seeder "$build_dir/tools/Seeder/VKSeeder.exe" \
        --tracker "tcp://127.0.0.1:$tracker_port" --versions versions || return 1
    wait_for 90 grep -q "Serving" "$site/seeder.log" || return 1
    stage "seeder serving $(text_after "$site/seeder.log" "[SEEDER] Serving" "Serving ")"
}

# The lobby announces the tracker as its file server and accepts the version.
start_lobby() {
    start_tool lobby "$build_dir/tools/LobbyServer/VKLobby.exe" \
        --file-server "tcp://127.0.0.1:$tracker_port" --version $version || return 1
    wait_for 60 grep -q "Serving" "$site/lobby.log" || return 1
    lobby_port=$(port_after "$site/lobby.log" "[LOBBY] Serving")
    [ -n "$lobby_port" ] && stage "lobby on tcp://127.0.0.1:$lobby_port"
}

# The news pages of the launcher's languages; news_format is the address
# format that the launcher's weburl option takes.
start_news_server() {
    start_tool news "$build_dir/tools/NewsServer/VKNewsServer.exe" --host tcp://127.0.0.1:0 || return 1
    wait_for 60 grep -q "Serving" "$site/news.log" || return 1
    news_format=$(text_after "$site/news.log" "[NEWS] Serving" "Serving ")
    [ -n "$news_format" ]
}

# A fresh launcher folder: the executable and the developer options, which
# name the lobby as the only index server and the news server's page as the
# news page, and nothing else to connect to.
prepare_launcher() {
    mkdir -p "$site/game" || return 1
    cp "$build_dir/VKShell/VKShell_NDX_XJ.exe" "$site/game/" || return 1
    printf 'tracelog true\r\nisaddress tcp://127.0.0.1:%s\r\nweburl %s\r\n' "$lobby_port" "$news_format" \
        > "$site/game/DebugConfig.cfg"
}

# The launcher may use the system's web browser control, which the other runs
# turn off: its news page is on loopback.
start_launcher() {
    rm -f "$site/game/VELKOR/GameRun.txt"
    (cd "$site/game" && WINEDLLOVERRIDES="mshtml=d;winemenubuilder.exe=d" exec wine VKShell_NDX_XJ.exe) \
        > "$site/launcher-$1.log" 2>&1 &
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
