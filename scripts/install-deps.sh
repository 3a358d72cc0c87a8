#!/usr/bin/env bash
# Installs the cross toolchain, Wine, Xvfb and the libraries the build needs.
# Idempotent: a second run installs nothing.
set -euo pipefail

packages=(g++-mingw-w64-i686-posix wine wine32:i386 xvfb libz-mingw-w64-dev googletest cmake
          dpkg-dev imagemagick xauth x11-utils xdotool python3 fonts-dejavu-core)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $SUDO dpkg --add-architecture i386
fi
echo "installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
