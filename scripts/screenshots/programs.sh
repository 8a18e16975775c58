#!/usr/bin/env bash
# Photographs the programs as built on a virtual X display, driven by their probe scripts: the
# server started alone (its window with 登录后台), the server's console after the administrator's
# login, and the client's main window after the logon with a module open.
# Usage: scripts/screenshots/programs.sh [output folder] (default build/screenshots)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/build/screenshots}"
bin="$root/build/bin"
cmake --build "$root/build" --target folioman vaultkeeper >/dev/null
mkdir -p "$out"
home="$(mktemp -d "${TMPDIR:-/tmp}/folioman-shots.XXXXXX")"
trap 'rm -rf "$home"' EXIT
# Only the servers and watchers of this state folder count, not those of other runs.
export FOLIOMAN_HOME="$home" FOLIOMAN_PULSEWATCH_SCOPE=home
QT_QPA_PLATFORM=offscreen "$bin/vaultkeeper" /regserver
shoot() { # program, file, probe steps (the photograph is taken at the step "dump ready")
  local program="$1" file="$2"
  shift 2
  printf '%s\n' "$@" "pause 4000" "quit" >"$home/probe.txt"
  rm -f "$home/probe.out"
  xvfb-run -a -s "-screen 0 1100x800x24" bash -c '
    QT_QPA_PLATFORM=xcb FOLIOMAN_PROBE="$1/probe.txt" FOLIOMAN_PROBE_OUT="$1/probe.out" "$0" & app=$!
    for _ in $(seq 1 600); do grep -q "^== ready" "$1/probe.out" 2>/dev/null && break; sleep 0.2; done
    sleep 1
    import -window root "$2"
    wait $app' "$bin/$program" "$home" "$file"
  echo "$file"
}
shoot vaultkeeper "$out/vault-start.png" "wait frLogin" "dump ready"
shoot vaultkeeper "$out/vault-console.png" "wait frLogin" "click PNGButton0" "set edtUser admin" \
  "set editPW 908172" "click btLogin frMenu" "dump ready"
shoot folioman "$out/client-module.png" "wait edtUser" "set edtUser admin" "set editPW 908172" \
  "check CheckBox1 off" "click btLogin fmMain" "tool 8" "wait frOptions" "click frOptions/PNGButton3" \
  "wait frOptions/TfrUserAuth" "dump ready"
# The server ends once the client let go of it; give it time before its folder goes.
sleep 3
