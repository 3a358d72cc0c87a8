# Sourced by the scripts after they set build_dir: the Wine environment that
# every run uses, with a Wine prefix of the project's own inside the build
# folder, so that the scripts may start and stop its server freely.
export WINEDEBUG=-all
# No HTML engine, and no web browser control: a launcher started by a test
# embeds no news page, so it fetches no page from its built-in news address.
# The local default allows the control for its launcher, whose news address is
# its own news server on loopback.
export WINEDLLOVERRIDES="mshtml=d;ieframe=d;winemenubuilder.exe=d"
export LANG=en_US.UTF-8
# LANG gives the Windows side its code page (1252); file names reach the Unix
# side in UTF-8 only under a UTF-8 character type. Debian always has C.UTF-8,
# while en_US.UTF-8 exists only where it was generated: without it Wine can
# create no file whose name is outside ASCII.
export LC_CTYPE=C.UTF-8
export WINEPREFIX="${WINEPREFIX:-$build_dir/wineprefix}"

# Creates the Wine prefix once, turns off the crash dialog (a crash then ends
# the process instead of waiting for a click) and stops any server that an
# earlier run left: its desktop may belong to a display that is gone.
prepare_wine() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot -i >/dev/null 2>&1 || true
        wineserver -w
    fi
    if ! grep -q '"ShowCrashDialog"=dword:00000000' "$WINEPREFIX/user.reg" 2>/dev/null; then
        wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
        wineserver -w
    fi
    wineserver -k >/dev/null 2>&1 || true
}
