#!/usr/bin/env bash
# Photographs the use statistics page with its chart, a registration opened from the use records
# and the archiving log (its conditions and a result) in the real main window on a virtual X
# display, over the rows the query test inserts into the real server.
# Usage: scripts/screenshots/use-stats.sh [output folder] (default build/screenshots)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$(realpath -m "${1:-$root/build/screenshots}")"
cmake --build "$root/build" --target tst_usestats vaultkeeper >/dev/null
mkdir -p "$out"
home="$(mktemp -d "${TMPDIR:-/tmp}/folioman-shots.XXXXXX")"
trap 'rm -rf "$home"' EXIT
export FOLIOMAN_HOME="$home" FOLIOMAN_SHOTS="$out" QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1280x900x24" "$root/build/bin/tst_usestats" >/dev/null
ls "$out"/usestats-*.png
