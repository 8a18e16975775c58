#!/usr/bin/env bash
# Photographs the library modules (catalogue, a list open in a tab, the archiving layers) in the real main
# window on a virtual X display, as the module test opens them against the real server.
# Usage: scripts/screenshots/library-modules.sh [output folder] (default build/screenshots)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$(realpath -m "${1:-$root/build/screenshots}")"
cmake --build "$root/build" --target tst_modules tst_archiving vaultkeeper >/dev/null
mkdir -p "$out"
home="$(mktemp -d "${TMPDIR:-/tmp}/folioman-shots.XXXXXX")"
trap 'rm -rf "$home"' EXIT
export FOLIOMAN_HOME="$home" FOLIOMAN_SHOTS="$out" QT_QPA_PLATFORM=xcb
export QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu QT_QUICK_BACKEND=software
for t in tst_modules tst_archiving; do
  xvfb-run -a -s "-screen 0 1280x900x24" "$root/build/bin/$t" >/dev/null
done
ls "$out"/library-*.png
sleep 3
