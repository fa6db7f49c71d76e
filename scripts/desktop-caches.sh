#!/usr/bin/env bash
# Brings the desktop's caches under a prefix up to date after an install or an uninstall: the file
# types, the applications by file type and the hicolor icons. A missing tool is skipped. The
# folders an install made may follow (uninstall): a cache left alone in one of them indexes
# nothing of anyone's and goes too, so that an uninstall leaves the prefix as it found it.
# Usage: scripts/desktop-caches.sh PREFIX [FOLDER MADE BY THE INSTALL...]
set -euo pipefail
root=$1
shift
made=("$@")
made_by_install() {
  local d
  for d in "${made[@]}"; do [ "$d" = "$1" ] && return 0; done
  return 1
}
has() { command -v "$1" >/dev/null; }

mime=$root/share/mime
if [ -d "$mime" ]; then
  if [ -z "$(ls -A "$mime/packages" 2>/dev/null)" ] && made_by_install "$mime"; then
    rm -rf -- "$mime"
  elif has update-mime-database; then
    update-mime-database "$mime"
  fi
fi

apps=$root/share/applications
if [ -d "$apps" ]; then
  if [ "$(ls -A "$apps")" = "mimeinfo.cache" ] && made_by_install "$apps"; then
    rm -f -- "$apps/mimeinfo.cache"
  elif has update-desktop-database; then
    update-desktop-database "$apps"
  fi
fi

# GTK's icon cache is kept only where the theme has its index (the system's hicolor folder), or
# where a cache is there already: a stale cache would hide icons added later.
icons=$root/share/icons/hicolor
if has gtk-update-icon-cache; then
  if [ -f "$icons/index.theme" ]; then
    gtk-update-icon-cache -q "$icons"
  elif [ -f "$icons/icon-theme.cache" ]; then
    gtk-update-icon-cache -q --ignore-theme-index "$icons"
  fi
fi
