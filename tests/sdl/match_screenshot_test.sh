#!/usr/bin/env bash
# Draws a match in progress to a PNG under a virtual X display and checks it.
#   match_screenshot_test.sh TEST_PROGRAM PNG_CHECK [png_check options...]
# With KORVALIN_MATCH_SCREENSHOT set, the picture is kept there.
set -euo pipefail
program=$1 check=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
out=${KORVALIN_MATCH_SCREENSHOT:-$work/match.png}
# SDL and the X libraries keep some allocations until the process ends.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
KORVALIN_MATCH_SCREENSHOT=$out xvfb-run -a -s "-screen 0 1920x1080x24" "$program"
"$check" "$out" "$@"
