#!/usr/bin/env bash
# scripts/setup.sh on a machine without dpkg-query and apt-get, as on another distribution: with
# everything the build needs it goes on; with one thing missing it names it and stops with a
# non-zero status. The machine is shown through a PATH of links to the tools the set-up looks for
# and a pkg-config search path of links to the installed modules, each with one thing left out.
# Usage: tests/setup_check.sh SETUP_SCRIPT
set -euo pipefail
setup=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "setup_check: $*" >&2; exit 1; }

tools=(bash grep sed id cmake ninja pkg-config c++ g++)
pc_dirs=$(pkg-config --variable pc_path pkg-config)

# The whole machine: links to the tools and to every installed module. A module found in two
# folders keeps the link to the first, as pkg-config would (ln leaves the later one out).
shopt -s nullglob
mkdir "$tmp/bin" "$tmp/pc" "$tmp/hidden"
for t in "${tools[@]}"; do ln -s "$(command -v "$t")" "$tmp/bin/$t"; done
IFS=: read -ra dirs <<<"$pc_dirs"
for d in "${dirs[@]}"; do
  pcs=("$d"/*.pc)
  [ ${#pcs[@]} -eq 0 ] || ln -s "${pcs[@]}" "$tmp/pc/" 2>/dev/null || true
done

# Moves the named tool or module out of sight (none: everything there), and back.
hide() {
  local f
  for f in "$tmp/bin/$1" "$tmp/pc/$1.pc"; do
    if [ -e "$f" ]; then mv "$f" "$tmp/hidden/"; fi
  done
  return 0
}
unhide() {
  local f
  for f in "$tmp/hidden"/*; do
    case $f in *.pc) mv "$f" "$tmp/pc/" ;; *) mv "$f" "$tmp/bin/" ;; esac
  done
}

# target | left out | expected status | what the output names
cases=(
  "run|none|0|"
  "test|none|0|"
  "install|none|0|"
  "run|ninja|1|the command ninja"
  "test|cmake|1|the command cmake"
  "run|pkg-config|1|the command pkg-config"
  "run|fluidsynth|1|the pkg-config module fluidsynth"
  "install|Qt6Network|1|the pkg-config module Qt6Network"
  "test|Qt6Test|1|the pkg-config module Qt6Test"
  "test|gtest|1|the pkg-config module gtest"
  "run|Qt6Test|0|"
)
for c in "${cases[@]}"; do
  IFS='|' read -r target without status names <<<"$c"
  hide "$without"
  # The tools' own folder is never on this PATH, so neither dpkg-query nor apt-get can be found.
  got=0
  out=$(env -i HOME="$tmp" PATH="$tmp/bin" PKG_CONFIG_LIBDIR="$tmp/pc" PKG_CONFIG_PATH= \
    "$tmp/bin/bash" "$setup" "$target" 2>&1) || got=$?
  [ "$got" = "$status" ] || fail "setup.sh $target without $without: status $got, not $status: $out"
  if [ -n "$names" ]; then
    grep -qF "$names" <<<"$out" || fail "setup.sh $target without $without does not say \"$names\": $out"
  fi
  if [ "$status" = 0 ] && grep -q "missing" <<<"$out"; then
    fail "setup.sh $target without $without reports something missing: $out"
  fi
  unhide
done
echo "setup_check: ${#cases[@]} machines without apt-get, each as expected"
