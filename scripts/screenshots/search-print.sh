#!/usr/bin/env bash
# Photographs the search module (catalogue, levels, results, detail, in-volume view, print) and
# the print frame over the record lists in the real main window on a virtual X display, as the
# search and print frame tests open them against the real server.
# Usage: scripts/screenshots/search-print.sh [output folder] (default build/screenshots)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$(realpath -m "${1:-$root/build/screenshots}")"
cmake --build "$root/build" --target tst_search tst_printitem vaultkeeper reportkit >/dev/null
mkdir -p "$out"
home="$(mktemp -d "${TMPDIR:-/tmp}/folioman-shots.XXXXXX")"
trap 'rm -rf "$home"' EXIT
export FOLIOMAN_HOME="$home" FOLIOMAN_SHOTS="$out" QT_QPA_PLATFORM=xcb
for t in tst_search tst_printitem; do
    rm -rf "${home:?}"/*
    xvfb-run -a -s "-screen 0 1280x900x24" "$root/build/bin/$t" >/dev/null || echo "$t failed on the X display" >&2
    sleep 3 # lets the display of one run go before the next asks for one
done
ls "$out"/search-*.png "$out"/printitem-*.png
sleep 3
