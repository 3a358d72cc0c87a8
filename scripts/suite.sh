# Sourced by the test scripts after they set root and build_dir: the Wine
# environment and the whole test suite, run by ctest under Wine with windows
# under Xvfb.
source "$root/scripts/wine-env.sh"

# One persistent Wine server for the whole run, so that no test program pays
# for its start; stop_test_wine ends it.
start_test_wine() {
    prepare_wine
    wineserver -p >/dev/null 2>&1 </dev/null
}

stop_test_wine() {
    wineserver -k >/dev/null 2>&1 || true
}

# Runs every test program once; the output of a failing one is shown. Extra
# arguments go to ctest. Non-zero on any failure.
run_suite() {
    (cd "$build_dir" && xvfb-run -a ctest --output-on-failure -j"$(nproc)" "$@")
}
