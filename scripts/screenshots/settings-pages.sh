#!/usr/bin/env bash
# Photographs the settings module's pages in the real main window on a virtual X display, as
# the settings test opens them against the real server.
# Usage: scripts/screenshots/settings-pages.sh [output folder] (default build/screenshots)
# SHOT_WM names a window manager to run on the display first (e.g. SHOT_WM=openbox).
here="$(cd "$(dirname "$0")" && pwd)"
exec "$here/test-shots.sh" "${1:-$here/../../build/screenshots}" "settings-*.png" tst_settings
