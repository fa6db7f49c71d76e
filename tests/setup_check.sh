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

# Lays out $tmp/bin and $tmp/pc without the named tool or module (none: everything there).
machine_without() {
  rm -rf "$tmp/bin" "$tmp/pc"
  mkdir "$tmp/bin" "$tmp/pc"
  local t d f
  for t in "${tools[@]}"; do
    [ "$t" = "$1" ] || ln -s "$(command -v "$t")" "$tmp/bin/$t"
  done
  IFS=: read -ra dirs <<<"$pc_dirs"
  for d in "${dirs[@]}"; do
    for f in "$d"/*.pc; do
      [ -e "$f" ] && [ "$(basename "$f" .pc)" != "$1" ] && [ ! -e "$tmp/pc/$(basename "$f")" ] &&
        ln -s "$f" "$tmp/pc/"
    done
  done
  return 0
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
  machine_without "$without"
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
done
echo "setup_check: ${#cases[@]} machines without apt-get, each as expected"
