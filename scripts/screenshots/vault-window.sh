#!/usr/bin/env bash
# Photographs the server program's window on a virtual X display: vaultkeeper started without
# arguments in a fresh state folder (it creates its database first).
# Usage: scripts/screenshots/vault-window.sh [output.png] (default build/vault-window.png)
# SHOT_WM names a window manager to run on the display first, SHOT_TRAY a tray panel
# (e.g. SHOT_WM=openbox SHOT_TRAY="trayer --edge bottom --align right --widthtype request").
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/build/vault-window.png}"
bin="$root/build/bin/vaultkeeper"
[ -x "$bin" ] || cmake --build "$root/build" --target vaultkeeper >/dev/null
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export FOLIOMAN_HOME="$home" QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 840x600x24" bash -c '
  if [ -n "${SHOT_WM:-}" ]; then $SHOT_WM >/dev/null 2>&1 & sleep 1; fi
  if [ -n "${SHOT_TRAY:-}" ]; then $SHOT_TRAY >/dev/null 2>&1 & sleep 1; fi
  "$0" & app=$!
  sleep 6
  import -window root "$1"
  kill $app; wait $app || true' "$bin" "$out"
echo "$out"
