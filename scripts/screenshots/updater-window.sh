#!/usr/bin/env bash
# Photographs the update progress window on a virtual X display in the middle of a real run:
# the engine test that fetches two files from its local HTTP server, the second one slowly.
# Usage: scripts/screenshots/updater-window.sh [output.png] (default build/updater-window.png)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/build/updater-window.png}"
bin="$root/build/bin/tst_updater"
[ -x "$bin" ] || cmake --build "$root/build" --target tst_updater >/dev/null
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export FOLIOMAN_HOME="$home" QT_QPA_PLATFORM=xcb FOLIOMAN_SCREENSHOT="$out"
xvfb-run -a -s "-screen 0 640x400x24" "$bin" progressWindowShowsTheSteps >/dev/null
echo "$out"
