#!/usr/bin/env bash
# Photographs the search module (catalogue, levels, results, detail, in-volume view, print) and
# the print frame over the record lists in the real main window on a virtual X display, as the
# search and print frame tests open them against the real server.
# Usage: scripts/screenshots/search-print.sh [output folder] (default build/screenshots)
# SHOT_WM names a window manager to run on the display first (e.g. SHOT_WM=openbox).
here="$(cd "$(dirname "$0")" && pwd)"
exec "$here/test-shots.sh" "${1:-$here/../../build/screenshots}" "search-*.png printitem-*.png" tst_search tst_printitem
