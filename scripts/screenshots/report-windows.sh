#!/usr/bin/env bash
# Photographs the report preview and the report designer over the record-list fixture
# (1,000 records) on a virtual X display.
# Usage: scripts/screenshots/report-windows.sh [output folder] (default build/screenshots)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/build/screenshots}"
bin="$root/build/bin"
cmake --build "$root/build" --target report_showcase >/dev/null
mkdir -p "$out"
home="$(mktemp -d "${TMPDIR:-/tmp}/folioman-shots.XXXXXX")"
trap 'rm -rf "$home"' EXIT
export FOLIOMAN_HOME="$home" QT_QPA_PLATFORM=xcb
shoot() { # what, seconds to wait, file
  xvfb-run -a -s "-screen 0 1200x820x24" bash -c '
    "$0" "$1" "$(( $2 + 3 ))" & app=$!
    sleep "$2"
    import -window root "$3"
    wait $app' "$bin/report_showcase" "$1" "$2" "$3"
  echo "$3"
}
shoot preview 4 "$out/report-preview.png"
shoot designer 4 "$out/report-designer.png"
