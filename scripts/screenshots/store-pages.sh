#!/usr/bin/env bash
# Photographs the storeroom pages (category list, entry list) and the custody module's
# appraisal and purge lists in the real main window on a virtual X display, as the storeroom
# test opens them against the real server.
# Usage: scripts/screenshots/store-pages.sh [output folder] (default build/screenshots)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$(realpath -m "${1:-$root/build/screenshots}")"
cmake --build "$root/build" --target tst_store vaultkeeper >/dev/null
mkdir -p "$out"
home="$(mktemp -d "${TMPDIR:-/tmp}/folioman-shots.XXXXXX")"
trap 'rm -rf "$home"' EXIT
export FOLIOMAN_HOME="$home" FOLIOMAN_SHOTS="$out" QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 1280x900x24" "$root/build/bin/tst_store" >/dev/null
ls "$out"/store-*.png
sleep 3
