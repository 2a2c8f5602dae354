#!/usr/bin/env bash
# Draws the game's icon with the game itself: a screenshot of a level's
# five-floor enemy tower, cut to a square and scaled.
#   render_icon.sh KORVALIN ICON_CROP ICON.png
# It needs a display: the one in DISPLAY, else a virtual one from xvfb-run.
set -euo pipefail
korvalin=$1 crop=$2 icon=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A sanitizer build keeps the X libraries' allocations to the end.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
shot=("$korvalin" --save-dir "$work/save" --level 40 --frames 20 --window 1280x720 --screenshot "$work/shot.png")
if [ -n "${DISPLAY:-}" ]; then
  "${shot[@]}" 2>"$work/log" || { cat "$work/log" >&2; exit 1; }
elif command -v xvfb-run >/dev/null; then
  xvfb-run -a -s "-screen 0 1280x720x24" "${shot[@]}" 2>"$work/log" || { cat "$work/log" >&2; exit 1; }
else
  echo "render_icon: the icon is drawn by the game and needs a display: set DISPLAY, or install xvfb (scripts/install-deps does)" >&2
  exit 1
fi
# The enemy tower of level 40 stands in this square of the 1280x720 view.
"$crop" "$work/shot.png" "$icon" 684 64 596 256
