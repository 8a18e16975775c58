#!/usr/bin/env bash
# Runs scripts/screenshots/all-windows.sh into a fresh folder and checks that it photographed
# every window it should, each showing more than one flat colour (a blank display, a window
# that never painted or a program that did not start all come out as one colour).
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$(mktemp -d "${TMPDIR:-/tmp}/folioman-shotcheck.XXXXXX")"
trap 'rm -rf "$out"' EXIT
"$root/scripts/screenshots/all-windows.sh" "$out" >/dev/null 2>"$out/log.txt"
status=0
pages="$(QT_QPA_PLATFORM=offscreen FOLIOMAN_HOME="$out" "$root/build/bin/console_showcase" --list)"
expected="server logon main"
for page in $pages; do expected="$expected console-$page"; done
for shot in $expected; do
  file="$out/$shot.png"
  if [ ! -s "$file" ]; then
    echo "FAIL: no photograph of $shot"; status=1; continue
  fi
  colours="$(convert "$file" -format '%k' info:)"
  if [ "${colours:-0}" -le 1 ]; then
    echo "FAIL: $shot is one flat colour"; status=1
  else
    echo "PASS: $shot ($colours colours)"
  fi
done
# The server program as built shows the console's start button (its face is #FFFFF4, or
# #E0F0FF under the pointer, which starts in the middle of the display), not an
# empty window: the console's frames must be installed into the window before it is made.
if [ -s "$out/server.png" ]; then
  histogram="$(convert "$out/server.png" -format %c histogram:info:-)"
  if grep -Eqi '#(FFFFF4|E0F0FF)' <<<"$histogram"; then
    echo "PASS: the server window shows the console's start button"
  else
    echo "FAIL: the server window shows no start button"; status=1
  fi
fi
[ "$status" -eq 0 ] || tail -40 "$out/log.txt"
exit "$status"
