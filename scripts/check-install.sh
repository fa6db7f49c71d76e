#!/usr/bin/env bash
# CI, after `make test`: installs Sonaro into a temporary prefix as a user would, then again over
# it as an update does, and checks what a desktop sees of it (a valid desktop entry, the program's
# and the song type's icons found through the icon theme, a stripped program and its stripped
# network module where the program looks for it), that `make uninstall` leaves nothing behind, and
# that an install under DESTDIR, as a package is built, writes nothing outside DESTDIR and is
# installed again and uninstalled the same way.
set -euo pipefail
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "check-install: $*" >&2; exit 1; }

prefix=$tmp/prefix
make install PREFIX="$prefix"
entry=$prefix/share/applications/sonaro.desktop
# The second install, as an update, puts its own files back over what the first left there.
echo "not a desktop entry" >"$entry"
make install PREFIX="$prefix" || fail "a second make install into the same prefix failed"

out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"
for size in 48 128 256; do
  for icon in apps/sonaro mimetypes/application-x-sonaro-song; do
    f=$prefix/share/icons/hicolor/${size}x${size}/$icon.png
    [ -f "$f" ] || fail "no icon $f"
  done
done
# The theme is looked up by Qt on a display of its own, with this prefix's share folder first and
# no user folder, as a desktop would once the prefix is among its data folders.
mkdir -p "$tmp/home"
XDG_DATA_HOME=$tmp/home XDG_DATA_DIRS=$prefix/share:/usr/share \
  xvfb-run -a build/tests/install_check "$entry" song.qo4c || fail "the desktop does not find the icons or the song type"
module=$prefix/lib/sonaro/sonaro-web.so
[ -f "$module" ] || fail "no network module $module"
for f in "$prefix/bin/sonaro" "$module"; do
  if readelf -S "$f" | grep -Eq '\.debug_|\.symtab'; then
    fail "$f carries debug information or symbols"
  fi
done
if ldd "$module" | grep -q 'not found'; then
  fail "the network module lacks libraries: $(ldd "$module" | grep 'not found')"
fi
# Only the module loads the network library, when an update check needs it.
if ldd "$prefix/bin/sonaro" | grep -q 'libQt6Network'; then
  fail "the installed program loads the network library at start"
fi

make uninstall
[ ! -e "$prefix" ] || fail "make uninstall left behind: $(find "$prefix")"

# DESTDIR: the files land under it, the desktop's caches are not run, nothing else changes.
dest=$tmp/dest
# Where an install to /usr without DESTDIR, or its caches, would write.
watched=(/usr/bin/sonaro /usr/lib/sonaro /usr/share/mime /usr/share/applications /usr/share/icons /usr/local "$HOME/.local")
touch "$tmp/before"
make install DESTDIR="$dest" PREFIX=/usr
make install DESTDIR="$dest" PREFIX=/usr || fail "a second make install under the same DESTDIR failed"
changed=$(find "${watched[@]}" -newer "$tmp/before" -print 2>/dev/null | head -20 || true)
[ -z "$changed" ] || fail "an install under DESTDIR changed files outside it: $changed"
expected=$(printf '%s\n' usr/bin/sonaro usr/lib/sonaro/sonaro-web.so usr/share/applications/sonaro.desktop usr/share/mime/packages/sonaro.xml \
  usr/share/icons/hicolor/{48x48,128x128,256x256}/{apps/sonaro,mimetypes/application-x-sonaro-song}.png | sort)
got=$(cd "$dest" && find . -type f | sed 's|^\./||' | sort)
[ "$got" = "$expected" ] || fail "an install under DESTDIR put in place: $got"
make uninstall
[ ! -e "$dest" ] || fail "make uninstall under DESTDIR left behind: $(find "$dest")"
echo "check-install: install, install again, desktop look-up, uninstall, and the same under DESTDIR, all as expected"
