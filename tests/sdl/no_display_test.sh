#!/usr/bin/env bash
# Without a display the game says so in one line that points to --headless,
# and --headless runs without touching the window system.
#   no_display_test.sh KORVALIN ASSETS
set -uo pipefail
korvalin=$1 assets=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER

env "$korvalin" --save-dir "$work/save" --assets "$assets" --scene WindowDemo --frames 5 >"$work/out" 2>"$work/err"
code=$?
if [ $code -eq 0 ]; then echo "FAIL: without a display the game should not start in a window"; exit 1; fi
if [ "$(wc -l <"$work/err")" -ne 1 ]; then echo "FAIL: wanted one line, got:"; cat "$work/err"; exit 1; fi
if ! grep -q -- "--headless" "$work/err"; then echo "FAIL: the line does not point to --headless:"; cat "$work/err"; exit 1; fi
echo "ok: $(cat "$work/err")"

"$korvalin" --headless --save-dir "$work/save" --assets "$assets" --scene WindowDemo --frames 30 >"$work/out" 2>"$work/err"
code=$?
if [ $code -ne 0 ]; then echo "FAIL: --headless exited with $code:"; cat "$work/err"; exit 1; fi
if grep -q -e "renderer:" -e "display" -e "audio:" "$work/err"; then echo "FAIL: --headless touched the window or sound system:"; cat "$work/err"; exit 1; fi
echo "ok: --headless ran 30 frames without a display"
