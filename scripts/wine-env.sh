# Sourced by the scripts: the Wine environment that every run uses.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mshtml=d;winemenubuilder.exe=d"
export LANG=en_US.UTF-8
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine}"

# Creates the Wine prefix once and turns off the crash dialog, so that a crash
# ends the process instead of waiting for a click.
prepare_wine() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wineboot -i >/dev/null 2>&1 || true
        wineserver -w
    fi
    if ! grep -q '"ShowCrashDialog"=dword:00000000' "$WINEPREFIX/user.reg" 2>/dev/null; then
        wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
        wineserver -w
    fi
}
