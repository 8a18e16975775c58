#!/usr/bin/env bash
# Photographs the library modules (catalogue, a list open in a tab, the archiving layers) in the real main
# window on a virtual X display, as the module test opens them against the real server.
# Usage: scripts/screenshots/library-modules.sh [output folder] (default build/screenshots)
# SHOT_WM names a window manager to run on the display first (e.g. SHOT_WM=openbox).
here="$(cd "$(dirname "$0")" && pwd)"
exec "$here/test-shots.sh" "${1:-$here/../../build/screenshots}" "library-*.png" tst_modules tst_archiving
