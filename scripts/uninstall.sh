#!/usr/bin/env bash
# `make uninstall`: removes what the last `make install` from BUILD put in place, the files of
# CMake's install_manifest.txt and the folders the install made, then brings the desktop's caches
# up to date again. Under a DESTDIR it touches nothing outside it: a package runs the caches when
# it is installed.
# Usage: scripts/uninstall.sh BUILD
set -euo pipefail
build=$1
manifest=$build/install_manifest.txt
record=$build/install_dirs.txt
if [ ! -f "$manifest" ] || [ ! -f "$record" ]; then
  echo "Nothing to uninstall: Sonaro was not installed from $build."
  exit 0
fi
destdir=$(sed -n 's/^destdir=//p' "$record")
prefix=$(sed -n 's/^prefix=//p' "$record")
made=()
while IFS= read -r d; do made+=("$d"); done < <(sed -n 's/^made=//p' "$record")

# The manifest names the files as installed, without the DESTDIR they were put under.
while IFS= read -r f || [ -n "$f" ]; do
  [ -n "$f" ] || continue
  f=$destdir$f
  if [ -f "$f" ] || [ -L "$f" ]; then
    echo "Removing $f"
    rm -f -- "$f"
  fi
done < "$manifest"

if [ -z "$destdir" ]; then
  bash "$(dirname "$0")/desktop-caches.sh" "$prefix" "${made[@]}"
fi
# Deepest first: a folder's own folders sort after it.
if [ ${#made[@]} -gt 0 ]; then
  printf '%s\n' "${made[@]}" | sort -r | while IFS= read -r d; do
    rmdir -- "$d" 2>/dev/null || true
  done
fi
rm -f -- "$manifest" "$record"
