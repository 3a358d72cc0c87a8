#!/usr/bin/env bash
# Installs what is missing, builds PCRE into the build folder and builds
# everything. Usage: build.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-$root/build}

bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build-pcre.sh" "$build_dir"
cmake -S "$root" -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
    -DPCRE_PREFIX="$build_dir/pcre-8.39" >/dev/null
cmake --build "$build_dir" -j"$(nproc)"
