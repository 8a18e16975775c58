#!/usr/bin/env bash
# Photographs the skinned window (caption buttons, toolbar, a few kit controls) on a virtual
# X display. Usage: scripts/screenshots/skin-window.sh [output.png] (default build/skin-window.png)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/build/skin-window.png}"
bin="$root/build/bin/skin_showcase"
[ -x "$bin" ] || cmake --build "$root/build" --target skin_showcase >/dev/null
export QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 840x600x24" bash -c '
  "$0" 6 & app=$!
  sleep 3
  import -window root "$1"
  wait $app' "$bin" "$out"
echo "$out"
