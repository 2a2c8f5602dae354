#!/usr/bin/env bash
# --frame-stats writes one line per frame after a header, then the peak
# memory; a file that cannot be made is a failure (exit 1), before any frame.
#   frame_stats_test.sh KORVALIN
set -uo pipefail
korvalin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
fail() { echo "FAIL: $*"; cat "$work/err" "$work/stats" 2>/dev/null | head -20; exit 1; }
in_window() {  # the command's own exit status in `code`, whatever xvfb-run's clean-up says
  xvfb-run -a sh -c '"$@" 2>"$0"; echo $? >"$0.code"' "$work/err" "$@" || true
  code=$(cat "$work/err.code")
}

in_window "$korvalin" --save-dir "$work/save" --scene Level1 --frames 12 --frame-stats "$work/stats"
[ "$code" -eq 0 ] || fail "exit $code"
[ "$(head -1 "$work/stats")" = "frame milliseconds" ] || fail "no header line"
[ "$(grep -Ec '^[0-9]+ [0-9]+\.[0-9]{3}$' "$work/stats")" -eq 12 ] || fail "not one line per frame for 12 frames"
[ "$(sed -n 13p "$work/stats" | cut -d' ' -f1)" = "12" ] || fail "frames not numbered 1 to 12"
grep -Eq '^# peak_rss_mb [0-9]+\.[0-9]$' "$work/stats" || fail "no closing memory line"
echo "ok: 12 frames, 12 lines and the peak memory"

in_window "$korvalin" --save-dir "$work/save" --scene Level1 --frames 12 --frame-stats "$work/no/such/stats"
[ "$code" -eq 1 ] || fail "a frame statistics file that cannot be made exited with $code, not 1"
grep -q "cannot create the frame statistics file .*no/such/stats: No such file or directory" "$work/err" || fail "no reason given"
echo "ok: a file that cannot be made exits 1"
