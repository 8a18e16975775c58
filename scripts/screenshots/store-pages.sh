#!/usr/bin/env bash
# Photographs the storeroom pages (category list, entry list) and the custody module's
# appraisal and purge lists in the real main window on a virtual X display, as the storeroom
# test opens them against the real server.
# Usage: scripts/screenshots/store-pages.sh [output folder] (default build/screenshots)
# SHOT_WM names a window manager to run on the display first (e.g. SHOT_WM=openbox).
here="$(cd "$(dirname "$0")" && pwd)"
exec "$here/test-shots.sh" "${1:-$here/../../build/screenshots}" "store-*.png" tst_store
