#!/usr/bin/env bash
# Photographs the use statistics page with its chart, a registration opened from the use records
# and the archiving log (its conditions and a result) in the real main window on a virtual X
# display, over the rows the query test inserts into the real server.
# Usage: scripts/screenshots/use-stats.sh [output folder] (default build/screenshots)
# SHOT_WM names a window manager to run on the display first (e.g. SHOT_WM=openbox).
here="$(cd "$(dirname "$0")" && pwd)"
exec "$here/test-shots.sh" "${1:-$here/../../build/screenshots}" "usestats-*.png" tst_usestats
