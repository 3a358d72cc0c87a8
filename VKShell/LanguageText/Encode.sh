#!/bin/sh
# Writes a language file the way the launcher embeds it: CR LF line ends and
# UTF-16 little-endian text behind a byte-order mark, or plain ASCII when the
# third argument is "ascii". Usage: Encode.sh SOURCE TARGET [ascii]
set -e
mkdir -p "$(dirname "$2")"
if [ "${3:-}" = ascii ]; then
    sed 's/$/\r/' "$1" > "$2"
else
    { printf '\377\376'; sed 's/$/\r/' "$1" | iconv -f UTF-8 -t UTF-16LE; } > "$2"
fi
