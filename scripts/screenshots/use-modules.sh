#!/usr/bin/env bash
# Photographs the use, custody and storeroom modules, the borrower chooser, the lending and the
# return page in the real main window on a virtual X display, as the use and lending tests open
# them against the real server.
# Usage: scripts/screenshots/use-modules.sh [output folder] (default build/screenshots)
# SHOT_WM names a window manager to run on the display first (e.g. SHOT_WM=openbox).
here="$(cd "$(dirname "$0")" && pwd)"
exec "$here/test-shots.sh" "${1:-$here/../../build/screenshots}" "use-*.png lend-*.png" tst_use tst_lend
