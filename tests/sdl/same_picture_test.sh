#!/usr/bin/env bash
# A run of a fixed number of frames is seeded unless told otherwise: the same
# command twice gives the same picture, and another seed another one (so the
# level's random draws do show in it).
#   same_picture_test.sh KORVALIN
set -euo pipefail
korvalin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
shot() {  # shot NAME [options...]
  local name=$1; shift
  xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$korvalin" --save-dir "$work/save-$name" --autoplay --level 1 --frames 300 "$@" --screenshot "$work/$name.png" 2>/dev/null
}
shot first
shot second
shot other_seed --seed 99
cmp -s "$work/first.png" "$work/second.png" || { echo "FAIL: the same command gave two different pictures"; exit 1; }
if cmp -s "$work/first.png" "$work/other_seed.png"; then echo "FAIL: another seed gave the same picture"; exit 1; fi
echo "ok: the same --frames command gives the same picture; --seed 99 another"
