#!/usr/bin/env bash
# Writes a program's man page, as the program itself prints it from its
# option list, compressed as Debian keeps man pages.
#   write_man_page.sh PROGRAM PAGE.6.gz
set -euo pipefail
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
"$1" --help-man >"$2.roff"
gzip -9n <"$2.roff" >"$2"
rm "$2.roff"
