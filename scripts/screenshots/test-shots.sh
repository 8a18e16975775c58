#!/usr/bin/env bash
# Runs tests that photograph their screens in the real main window (FOLIOMAN_SHOTS) on a virtual
# X display, each in a fresh state folder against the real server, and lists the pictures.
# Usage: scripts/screenshots/test-shots.sh <output folder> "<picture patterns>" <test>...
# SHOT_WM names a window manager to run on the display first (e.g. SHOT_WM=openbox).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$(realpath -m "$1")"
patterns="$2"
shift 2
cmake --build "$root/build" --target "$@" vaultkeeper reportkit >/dev/null
mkdir -p "$out"
home="$(mktemp -d "${TMPDIR:-/tmp}/folioman-shots.XXXXXX")"
trap 'rm -rf "$home"' EXIT
export FOLIOMAN_HOME="$home" FOLIOMAN_SHOTS="$out" QT_QPA_PLATFORM=xcb
export QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu QT_QUICK_BACKEND=software
status=0
for t in "$@"; do
  rm -rf "${home:?}"/*
  xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
    if [ -n "${SHOT_WM:-}" ]; then $SHOT_WM >/dev/null 2>&1 & sleep 1; fi
    exec "$0"' "$root/build/bin/$t" >/dev/null || { echo "$t failed on the X display" >&2; status=1; }
  sleep 3 # lets the display of one run go before the next asks for one
done
for p in $patterns; do ls "$out"/$p; done
exit "$status"
