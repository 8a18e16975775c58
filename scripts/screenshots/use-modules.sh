#!/usr/bin/env bash
# Photographs the use, custody and storeroom modules, the borrower chooser, the lending and the
# return page in the real main window on a virtual X display, as the use and lending tests open
# them against the real server.
# Usage: scripts/screenshots/use-modules.sh [output folder] (default build/screenshots)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$(realpath -m "${1:-$root/build/screenshots}")"
cmake --build "$root/build" --target tst_use tst_lend vaultkeeper reportkit >/dev/null
mkdir -p "$out"
home="$(mktemp -d "${TMPDIR:-/tmp}/folioman-shots.XXXXXX")"
trap 'rm -rf "$home"' EXIT
export FOLIOMAN_HOME="$home" FOLIOMAN_SHOTS="$out" QT_QPA_PLATFORM=xcb
export QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu QT_QUICK_BACKEND=software
for t in tst_use tst_lend; do
    rm -rf "${home:?}"/*
    xvfb-run -a -s "-screen 0 1280x900x24" "$root/build/bin/$t" >/dev/null || echo "$t failed on the X display" >&2
    sleep 3 # lets the display of one run go before the next asks for one
done
ls "$out"/use-*.png "$out"/lend-*.png
sleep 3
