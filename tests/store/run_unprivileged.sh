#!/bin/sh
# Runs one store test program with a filter as the unprivileged user "nobody"
# when started as root (file rights do not stop root). The program is copied
# to a folder that user can reach, since the build folder may not be.
set -eu
program=$1 filter=$2
if [ "$(id -u)" -ne 0 ]; then exec "$program" --gtest_filter="$filter"; fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/"
chmod 755 "$work" "$work/$(basename "$program")"
setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$work" TMPDIR=/tmp \
  "$work/$(basename "$program")" --gtest_filter="$filter"
