#!/usr/bin/env bash
# Photographs the document viewer with a picture tab and with a PDF tab on a virtual X display,
# in a fresh state folder, on documents made for the purpose.
# Usage: scripts/screenshots/viewer-windows.sh [output folder] (default build/screenshots)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/build/screenshots}"
bin="$root/build/bin"
cmake --build "$root/build" --target parser make_viewer_documents >/dev/null
mkdir -p "$out"
home="$(mktemp -d "${TMPDIR:-/tmp}/folioman-shots.XXXXXX")"
trap 'rm -rf "$home"' EXIT
export FOLIOMAN_HOME="$home" XDG_DATA_HOME="$home/xdg-data" XDG_CONFIG_HOME="$home/xdg-config"
QT_QPA_PLATFORM=offscreen "$bin/make_viewer_documents" "$home"
shoot() { # document, file
  xvfb-run -a -s "-screen 0 1100x800x24" bash -c '
    QT_QPA_PLATFORM=xcb "$0" "$1" & app=$!
    sleep 4
    import -window root "$2"
    kill $app; wait $app || true' "$bin/parser" "$1" "$2"
  echo "$2"
}
shoot "$home/scan.jpg" "$out/viewer-picture.png"
shoot "$home/pages.tif" "$out/viewer-tiff.png"
shoot "$home/report.pdf" "$out/viewer-pdf.png"
