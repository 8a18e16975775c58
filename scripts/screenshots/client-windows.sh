#!/usr/bin/env bash
# Photographs the client's logon window and main window on a virtual X display, in a fresh
# state folder with the server registered (the main window logs on to it first).
# Usage: scripts/screenshots/client-windows.sh [output folder] (default build/screenshots)
# SHOT_WM names a window manager to run on the display first (e.g. SHOT_WM=openbox).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/build/screenshots}"
bin="$root/build/bin"
cmake --build "$root/build" --target client_showcase vaultkeeper >/dev/null
mkdir -p "$out"
home="$(mktemp -d "${TMPDIR:-/tmp}/folioman-shots.XXXXXX")"
trap 'rm -rf "$home"' EXIT
export FOLIOMAN_HOME="$home" QT_QPA_PLATFORM=xcb
QT_QPA_PLATFORM=offscreen "$bin/vaultkeeper" /regserver
shoot() { # what, seconds to wait, file
  xvfb-run -a -s "-screen 0 1100x800x24" bash -c '
    if [ -n "${SHOT_WM:-}" ]; then $SHOT_WM >/dev/null 2>&1 & sleep 1; fi
    "$0" "$1" "$(( $2 + 3 ))" & app=$!
    sleep "$2"
    import -window root "$3"
    wait $app' "$bin/client_showcase" "$1" "$2" "$3"
  echo "$3"
}
shoot logon 3 "$out/logon.png"
shoot main 12 "$out/main.png"
shoot picker 12 "$out/picker.png"
shoot toast 12 "$out/toast.png"
shoot records 12 "$out/records.png"
shoot numbering 12 "$out/numbering.png"
shoot involume 12 "$out/involume.png"
shoot detail 12 "$out/detail.png"
shoot attachments 12 "$out/attachments.png"
shoot attachupload 12 "$out/attachupload.png"
shoot combine 12 "$out/combine.png"
shoot import 12 "$out/import.png"
shoot imported 12 "$out/imported.png"
# The server ends once the window let go of it; give it time before its folder goes.
sleep 3
