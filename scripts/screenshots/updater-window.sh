#!/usr/bin/env bash
# Photographs the update progress windows on a virtual X display in the middle of real runs:
# the engine's (the client's updater library) and the server's self-update, each fetching two
# files from its test's local HTTP server, the second one slowly.
# Usage: scripts/screenshots/updater-window.sh [output-prefix] (default build/updater-window):
# writes <prefix>.png and <prefix>-server.png
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
prefix="${1:-$root/build/updater-window}"
cmake --build "$root/build" --target tst_updater tst_selfupdate >/dev/null
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export FOLIOMAN_HOME="$home" QT_QPA_PLATFORM=xcb
FOLIOMAN_SCREENSHOT="$prefix.png" xvfb-run -a -s "-screen 0 640x400x24" \
  "$root/build/bin/tst_updater" progressWindowShowsTheSteps >/dev/null
FOLIOMAN_SCREENSHOT="$prefix-server.png" xvfb-run -a -s "-screen 0 640x400x24" \
  "$root/build/bin/tst_selfupdate" windowShowsTheDownload >/dev/null
echo "$prefix.png $prefix-server.png"
