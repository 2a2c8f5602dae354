#!/usr/bin/env bash
# A screenshot that cannot be written is a failure: exit 1, one line saying
# why, no picture claimed, no partial file left, an older file kept whole.
# A full disk is played by a file size limit (it works as root as well).
#   screenshot_failure_test.sh KORVALIN
set -uo pipefail
korvalin=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
fail() { echo "FAIL: $*"; cat "$work/err"; exit 1; }
# Runs a command on a virtual display; `code` is the command's own exit
# status (xvfb-run's may also tell of its own clean-up).
in_window() {
  xvfb-run -a -s "-screen 0 1920x1080x24" sh -c '"$@" 2>"$0"; echo $? >"$0.code"' "$work/err" "$@" || true
  code=$(cat "$work/err.code")
}

# The menu at 1920x1080 is a PNG of about 100 KB; the save files need less than 64 KB.
echo "an older picture" >"$work/shot.png"
in_window bash -c "trap '' XFSZ; ulimit -f 64; exec '$korvalin' --save-dir '$work/save' --scene Hauptmenue --window 1920x1080 --frames 5 --screenshot '$work/shot.png'"
[ $code -eq 1 ] || fail "a screenshot onto a full disk exited with $code, not 1"
grep -q "cannot save the screenshot .*shot.png: cannot write .*: File too large" "$work/err" || fail "no line saying the write failed"
grep -q "^screenshot:" "$work/err" && fail "a picture was claimed"
[ "$(cat "$work/shot.png")" = "an older picture" ] || fail "the older file was not kept whole"
ls "$work" | grep -q partial && fail "a partial file was left behind"
echo "ok: full disk: exit 1, the older file kept, nothing partial left"

# Something that is not a regular file is never written to or replaced.
in_window "$korvalin" --save-dir "$work/save" --scene Hauptmenue --frames 2 --screenshot /dev/full
[ $code -eq 1 ] || fail "a screenshot onto /dev/full exited with $code, not 1"
grep -q "cannot save the screenshot /dev/full: it exists and is not a regular file" "$work/err" || fail "no reason given"
[ -c /dev/full ] || fail "/dev/full is no longer a device"
echo "ok: /dev/full refused"

# A folder that is not there.
in_window "$korvalin" --save-dir "$work/save" --scene Hauptmenue --frames 2 --screenshot "$work/no/such/shot.png"
[ $code -eq 1 ] || fail "a screenshot into a missing folder exited with $code, not 1"
grep -q "cannot create .*no/such/shot.png.partial-.*: No such file or directory" "$work/err" || fail "no reason given"
echo "ok: missing folder refused"
