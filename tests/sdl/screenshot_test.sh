#!/usr/bin/env bash
# Runs the game in a window on a virtual X display, takes a screenshot of its
# last frame and checks the picture.
#   screenshot_test.sh KORVALIN PNG_CHECK NAME [game options...] --check [png_check options...]
set -euo pipefail
korvalin=$1 check=$2 name=$3
shift 3
game_args=()
while [ $# -gt 0 ] && [ "$1" != "--check" ]; do game_args+=("$1"); shift; done
[ $# -gt 0 ] && shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# SDL and the X and GL libraries keep some allocations until the process ends;
# LeakSanitizer would report them as leaks of ours.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
xvfb-run -a -s "-screen 0 1920x1080x24" \
  "$korvalin" --save-dir "$work/save" --seed 7 "${game_args[@]}" --screenshot "$work/$name.png"
"$check" "$work/$name.png" "$@"
