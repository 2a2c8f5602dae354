#!/usr/bin/env bash
# Makes the Debian package of a build folder, unpacks it into a scratch root
# as dpkg would install it, and runs the installed programs from elsewhere.
#   package_test.sh BUILD_DIR CPACK
set -euo pipefail
build=$1 cpack=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
fail() { echo "FAIL: $*"; exit 1; }

# Quicker than the release package's compression; the contents are the same.
"$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack could not make the package"; }
deb=$(ls "$work"/out/*.deb)
echo "made $(basename "$deb")"

info=$(dpkg-deb --info "$deb")
for field in "Package: korvalin" "Section: games" "Depends: .*fonts-dejavu-core" "Depends: .*libsdl2"; do
  grep -q "^ $field" <<<"$info" || fail "the package lacks the field /$field/:"$'\n'"$info"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
for file in usr/games/korvalin usr/games/korvalin-server usr/games/korvalin-sim \
            usr/share/games/korvalin/assets/scenes/index.json usr/share/games/korvalin/assets/levels/levels.json \
            usr/share/man/man6/korvalin.6.gz usr/share/man/man6/korvalin-server.6.gz usr/share/man/man6/korvalin-sim.6.gz \
            usr/share/applications/korvalin.desktop usr/share/icons/hicolor/256x256/apps/korvalin.png \
            usr/lib/games/korvalin/korvalin-window.so; do
  [ -s "$root/$file" ] || fail "the package has no $file"
done
file "$root/usr/share/icons/hicolor/256x256/apps/korvalin.png" | grep -q "PNG image data, 256 x 256" || fail "the icon is not a 256x256 PNG"
grep -q "^Exec=/usr/games/korvalin$" "$root/usr/share/applications/korvalin.desktop" || fail "the desktop entry does not start /usr/games/korvalin"
grep -q "^Icon=korvalin$" "$root/usr/share/applications/korvalin.desktop" || fail "the desktop entry names no icon"
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$root/usr/share/applications/korvalin.desktop"; fi
zcat "$root/usr/share/man/man6/korvalin.6.gz" | grep -q '^\\fB\\-\\-frames\\fR' || fail "the man page of korvalin does not explain --frames"
echo "ok: programs, data, man pages, desktop entry and icon are in place"

# From an unrelated folder, the installed game finds its installed data.
mkdir "$work/elsewhere" && cd "$work/elsewhere"
"$root/usr/games/korvalin" --version | grep -q "^korvalin [0-9]" || fail "korvalin --version"
"$root/usr/games/korvalin-server" --version | grep -q "^korvalin-server [0-9]" || fail "korvalin-server --version"
"$root/usr/games/korvalin" --headless --frames 120 --save-dir "$work/save" || fail "the installed game did not run headless"
outcome=$("$root/usr/games/korvalin" --headless --autoplay --level 1 --seed 3 --save-dir "$work/save") || fail "the autoplay did not run"
grep -Eq "^(won|lost)" <<<"$outcome" || fail "the autoplay printed no outcome: $outcome"
echo "ok: the installed game runs headless from another folder: $outcome"
# ...and it is the installed data it reads: without the level table there are no levels.
mv "$root/usr/share/games/korvalin/assets/levels/levels.json" "$work/levels.json"
set +e
"$root/usr/games/korvalin" --headless --frames 1 --level 1 --save-dir "$work/save" 2>"$work/err"
code=$?
set -e
[ $code -eq 2 ] && grep -q "there is no level 1 in the data folder $root/usr/share/games/korvalin/assets" "$work/err" \
  || { cat "$work/err"; fail "the installed game did not read the installed data"; }
echo "ok: the data read is the installed one"
# The installed game finds its installed window layer: without a display it says so.
set +e
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$root/usr/games/korvalin" --frames 1 --save-dir "$work/save" 2>"$work/err"
code=$?
set -e
[ $code -eq 1 ] && grep -q "no display to open a window on" "$work/err" \
  || { cat "$work/err"; fail "the installed game did not load its window layer"; }
echo "ok: the installed game loads its window layer"
