#!/usr/bin/env bash
# Photographs every landed window of both programs as built, on one virtual X display, in a
# fresh state folder: the server program's window (build/bin/vaultkeeper), the client's logon
# window (build/bin/folioman), the client's main window after a log-on (client_showcase) and
# each page of the administration console inside the server window (console_showcase, which
# opens a page the way a user does). One PNG per window; the names are listed on stdout.
# Usage: scripts/screenshots/all-windows.sh [output folder] (default build/screenshots/all)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/build/screenshots/all}"
bin="$root/build/bin"
for program in vaultkeeper folioman client_showcase console_showcase; do
  [ -x "$bin/$program" ] || { echo "not built: $bin/$program" >&2; exit 1; }
done
mkdir -p "$out"
work="$(mktemp -d "${TMPDIR:-/tmp}/folioman-shots.XXXXXX")"
trap 'rm -rf "$work"' EXIT
pages="$(QT_QPA_PLATFORM=offscreen FOLIOMAN_HOME="$work" "$bin/console_showcase" --list)"

xvfb-run -a -s "-screen 0 1100x800x24" bash -s "$bin" "$out" "$pages" "$work" <<'SHOTS'
set -uo pipefail
bin="$1" out="$2" pages="$3" work="$4"
export QT_QPA_PLATFORM=xcb
# Every program gets a state folder of its own: one that is stopped for its photograph
# cannot leave a half-written database to the next.
fresh_home() { export FOLIOMAN_HOME="$work/$1"; mkdir -p "$FOLIOMAN_HOME"; }
shoot_after() { # seconds, file, program and arguments: shoot once it had the seconds to show
  local seconds="$1" file="$2"; shift 2
  "$@" & local app=$!
  sleep "$seconds"
  import -window root "$file" && echo "$file"
  kill "$app" 2>/dev/null; wait "$app" 2>/dev/null || true
}
shoot_when_ready() { # file, program and arguments: shoot once the program printed "ready"
  local file="$1"; shift
  local fifo; fifo="$(mktemp -u)"; mkfifo "$fifo"
  "$@" >"$fifo" & local app=$!
  if timeout 90 grep -q -m1 '^ready$' <"$fifo"; then
    sleep 1
    import -window root "$file" && echo "$file"
  else
    echo "no window: $*" >&2
    kill "$app" 2>/dev/null
  fi
  wait "$app" 2>/dev/null || true # it stops its database and quits on its own
  rm -f "$fifo"
}
fresh_home server
shoot_after 25 "$out/server.png" "$bin/vaultkeeper" # a first start creates its database
# The client asks for a registered server before it shows its logon window.
fresh_home logon
QT_QPA_PLATFORM=offscreen "$bin/vaultkeeper" /regserver
shoot_after 5 "$out/logon.png" "$bin/folioman"
# The main window logs on to the registered server first; that server keeps off the display.
fresh_home main
QT_QPA_PLATFORM=offscreen "$bin/vaultkeeper" /regserver
shoot_after 15 "$out/main.png" "$bin/client_showcase" main 18
sleep 3 # the server ends once the window let go of it
for page in $pages; do
  fresh_home "console-$page"
  shoot_when_ready "$out/console-$page.png" "$bin/console_showcase" "$page" 3
done
SHOTS
