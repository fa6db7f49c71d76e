#!/usr/bin/env bash
# Makes sure the machine has what a make target needs before it builds.
# Usage: scripts/setup.sh [run|test|install|bench]   (without one: what every target needs)
# On Debian or Ubuntu it installs the missing packages with apt-get, through sudo when not root.
# Elsewhere (no dpkg-query or apt-get) it checks the commands and the pkg-config modules the build
# asks for: it goes on when all of them are there, and otherwise names each missing one and stops.
set -euo pipefail
target=${1:-all}
case $target in
  run | test | install | bench | all) ;;
  *) echo "usage: $0 [run|test|install|bench]" >&2; exit 2 ;;
esac
soundfonts=/usr/share/sounds/sf2
wants() { # TARGET...: whether the target asked for is one of these
  local t
  for t in "$@" all; do [ "$target" = "$t" ] && return 0; done
  return 1
}

if command -v dpkg-query >/dev/null && command -v apt-get >/dev/null; then
  pkgs=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-translations-l10n libgl-dev libfluidsynth-dev
        libpulse-dev timgm6mb-soundfont libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth sox python3 fonts-dejavu-core
        fonts-liberation libfontconfig-dev desktop-file-utils hicolor-icon-theme dbus-daemon)
  # The sound benchmark plays on a private PulseAudio server with a null sink and records it.
  if wants bench; then pkgs+=(pulseaudio pulseaudio-utils); fi
  missing=()
  for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && exit 0
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  exit 0
fi

# Another distribution: each missing need is named as the build looks for it, with what it is.
missing=()
need_command() { # COMMAND WHAT
  command -v "$1" >/dev/null || missing+=("the command $1 ($2)")
}
need_module() { # PKG-CONFIG-MODULE WHAT
  pkg-config --exists "$1" || missing+=("the pkg-config module $1 ($2)")
}

need_command cmake "CMake 3.25 or newer"
need_command ninja "the Ninja build tool"
if [ -n "${CXX:-}" ]; then
  need_command "${CXX%% *}" "the C++ compiler named by CXX"
elif ! command -v c++ >/dev/null && ! command -v g++ >/dev/null && ! command -v clang++ >/dev/null; then
  missing+=("a C++20 compiler (the command c++, g++ or clang++)")
fi
if command -v pkg-config >/dev/null; then
  need_module Qt6Widgets "Qt 6 Widgets, development files"
  need_module Qt6Network "Qt 6 Network, development files"
  need_module gl "OpenGL (libGL), development files, which Qt 6 Gui's build files ask for"
  need_module fluidsynth "FluidSynth, development files"
  need_module libpulse-simple "PulseAudio's client library, development files"
  need_module fontconfig "Fontconfig, development files"
  if wants test; then
    need_module Qt6Test "Qt 6 Test, development files"
    need_module gtest "GoogleTest"
    need_module gmock "GoogleMock"
  fi
  if wants bench; then
    need_module benchmark "Google Benchmark"
  fi
else
  missing+=("the command pkg-config (pkg-config or pkgconf; the libraries could not be checked without it)")
fi
shopt -s nullglob
fonts=("$soundfonts"/*.sf2)
if [ ${#fonts[@]} -eq 0 ]; then
  if wants test; then
    missing+=("a General MIDI SoundFont (.sf2) in $soundfonts, which the sound tests play through")
  elif wants run; then
    echo "Note: Sonaro plays through a General MIDI SoundFont (.sf2) in $soundfonts, and there is none yet." >&2
  fi
fi
if wants bench; then
  for c in pulseaudio pactl parec; do
    command -v "$c" >/dev/null ||
      echo "Note: the sound benchmark (bench_sound) needs PulseAudio's command $c, and there is none yet." >&2
  done
fi

[ ${#missing[@]} -eq 0 ] && exit 0
echo "This machine has no apt-get to install what the build needs, and these are missing:" >&2
printf '  - %s\n' "${missing[@]}" >&2
echo "Install them with your distribution's package manager, then run make again." >&2
exit 1
