#!/bin/bash
# Runs atspi_check.py against a Sonaro program as a desktop would give it a screen reader: on an X
# display of its own (Xvfb) with a session bus and the accessibility bus of its own, and a home of
# its own whose Archive holds a folder and a song. Needs the Debian packages xvfb, xauth, dbus,
# at-spi2-core, python3-pyatspi and (for the window's focus) xdotool.
#   tests/process/atspi_check.sh path/to/sonaro
set -u
if [ "${1:-}" != "--inside" ]; then
    program=$(realpath "${1:?the Sonaro program to check}")
    exec timeout 300 xvfb-run -a dbus-run-session -- "$0" --inside "$program"
fi
program=$2
here=$(dirname "$(realpath "$0")")
home=$(mktemp -d)
# The song typed in is not saved: the program is stopped at once.
trap 'kill -KILL $sonaro 2>/dev/null; kill $bus 2>/dev/null; wait $sonaro 2>/dev/null; rm -rf "$home"' EXIT
export HOME=$home
export XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache
archive="$XDG_CONFIG_HOME/Sonaro Prefs/Sonaro Archive"
mkdir -p "$archive/Test Folder"
printf 'Tune:d=4,o=5,b=120:c,d,e' > "$archive/Tune.qo4c"

/usr/libexec/at-spi-bus-launcher --launch-immediately &
bus=$!
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" >"$home/sonaro.log" 2>&1 &
sonaro=$!
PYTHONPATH=$here /usr/bin/python3 "$here/atspi_check.py"
