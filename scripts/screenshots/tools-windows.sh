#!/usr/bin/env bash
# Photographs the shutdown watcher's notice and the uninstaller's window on a virtual X
# display. The watcher is kept on screen by a stand-in server of a fresh state folder (a copy
# of sleep named vaultkeeper) and is narrowed to that folder, so no other server counts.
# Usage: scripts/screenshots/tools-windows.sh [output folder] (default build/screenshots)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/build/screenshots}"
bin="$root/build/bin"
cmake --build "$root/build" --target pulsewatch UnInstall >/dev/null
mkdir -p "$out"
home="$(mktemp -d "${TMPDIR:-/tmp}/folioman-shots.XXXXXX")"
trap 'rm -rf "$home"' EXIT
export FOLIOMAN_HOME="$home" FOLIOMAN_PULSEWATCH_SCOPE=home QT_QPA_PLATFORM=xcb
mkdir -p "$home/fake"
cp /bin/sleep "$home/fake/vaultkeeper"
xvfb-run -a -s "-screen 0 800x600x24" bash -c '
  "$0/fake/vaultkeeper" 8 & server=$!
  "$1/pulsewatch" & watcher=$!
  sleep 3
  import -window root "$2/pulsewatch.png"
  wait $server
  wait $watcher
  "$1/UnInstall" & uninstaller=$!
  sleep 3
  import -window root "$2/uninstall.png"
  kill $uninstaller' "$home" "$bin" "$out"
echo "$out/pulsewatch.png"
echo "$out/uninstall.png"
