#!/bin/sh
# to-utf16.sh SOURCE TARGET: writes SOURCE (UTF-8 text) to TARGET as UTF-16LE with a
# byte-order mark, the form the program reads its language files in.
set -eu
tmp="$2.tmp"
printf '\377\376' > "$tmp"
iconv -f UTF-8 -t UTF-16LE "$1" >> "$tmp"
mv "$tmp" "$2"
