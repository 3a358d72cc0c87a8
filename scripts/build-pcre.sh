#!/usr/bin/env bash
# Builds PCRE 8.39 for i686 Windows from Debian's source package (with Debian's
# patches applied) into BUILD_DIR/pcre-8.39. Does nothing when it is there.
# Usage: build-pcre.sh BUILD_DIR
set -euo pipefail

build_dir=$(realpath -m "$1")
version=8.39
prefix="$build_dir/pcre-$version"
work="$build_dir/pcre-fetch"
# The library's debug information names its sources relative to the source
# folder, so that the launcher carries no path of this machine. The flags are
# part of the cache: a library built with other flags is built again.
cflags="-g -O2 -ffile-prefix-map=$work/src=pcre-$version"
[ -f "$prefix/lib/libpcre.a" ] && [ "$(cat "$prefix/cflags" 2>/dev/null)" = "$cflags" ] && exit 0

rm -rf "$work"
mkdir -p "$work/lists/partial" "$work/sources"

# A private deb-src list, so that the machine's apt set-up is left untouched.
uris=$(sed -n 's/^URIs:[[:space:]]*//p' /etc/apt/sources.list.d/debian.sources | grep -v security | head -1)
signed=$(sed -n 's/^Signed-By:[[:space:]]*//p' /etc/apt/sources.list.d/debian.sources | head -1)
cat > "$work/sources/pcre-src.sources" <<SRC
Types: deb-src
URIs: ${uris:-http://deb.debian.org/debian}
Suites: bookworm
Components: main
Signed-By: ${signed:-/usr/share/keyrings/debian-archive-keyring.gpg}
SRC
apt_opts=(-o "Dir::Etc::SourceParts=$work/sources" -o Dir::Etc::SourceList=/dev/null
          -o "Dir::State::Lists=$work/lists")
apt-get "${apt_opts[@]}" update -qq
(cd "$work" && apt-get "${apt_opts[@]}" source --download-only pcre3 >/dev/null)
(cd "$work" && dpkg-source -x pcre3_*.dsc src >/dev/null)

# Patching leaves the autotools inputs newer than their outputs; restore the
# order so that make does not try to regenerate them.
(cd "$work/src" && touch aclocal.m4 && sleep 1 && touch configure Makefile.in config.h.in)
(cd "$work/src" &&
    ./configure --host=i686-w64-mingw32 CC=i686-w64-mingw32-gcc-posix --disable-shared --enable-static \
        --disable-cpp --enable-utf8 --enable-unicode-properties --prefix="$prefix" CFLAGS="$cflags" >/dev/null &&
    make -j"$(nproc)" >/dev/null && make install >/dev/null)
echo "$cflags" > "$prefix/cflags"
rm -rf "$work"
echo "built PCRE $version into $prefix"
