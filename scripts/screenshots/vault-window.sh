#!/usr/bin/env bash
# Photographs the server program's window on a virtual X display: vaultkeeper started without
# arguments in a fresh state folder (it creates its database first).
# Usage: scripts/screenshots/vault-window.sh [output.png] (default build/vault-window.png)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/build/vault-window.png}"
bin="$root/build/bin/vaultkeeper"
[ -x "$bin" ] || cmake --build "$root/build" --target vaultkeeper >/dev/null
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export FOLIOMAN_HOME="$home" QT_QPA_PLATFORM=xcb
xvfb-run -a -s "-screen 0 840x600x24" bash -c '
  "$0" & app=$!
  sleep 6
  import -window root "$1"
  kill $app; wait $app || true' "$bin" "$out"
echo "$out"
