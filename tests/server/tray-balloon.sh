#!/usr/bin/env bash
# The server program as built, on a virtual X display with a tray panel: its tray icon goes
# into the panel and the balloon it shows at start points at the icon, not at a corner of the
# screen. Run with the panel at the top left and no window manager, then at the bottom right
# under a window manager. Each run reads, from the program's probe, where the icon and the
# balloon are.
# Usage: tests/server/tray-balloon.sh BUILD_BIN_FOLDER
set -uo pipefail
bin="$1"
for tool in xvfb-run trayer openbox; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/deps.sh installs it)"; exit 1; }
done
work="$(mktemp -d "${TMPDIR:-/tmp}/folioman-tray.XXXXXX")"
trap 'rm -rf "$work"' EXIT
# Once a second for twenty seconds: the first start also creates the database, and a loaded
# machine can take a while to embed the icon.
for i in $(seq 1 20); do printf 'pause 1000\nwindows %s\n' "$i"; done > "$work/probe.txt"
echo quit >> "$work/probe.txt"

run() { # name, window manager or "", trayer's edge and alignment
  local name="$1" wm="$2" edge="$3" align="$4"
  mkdir -p "$work/$name"
  FOLIOMAN_HOME="$work/$name" FOLIOMAN_PROBE="$work/probe.txt" FOLIOMAN_PROBE_OUT="$work/$name.txt" \
  timeout 120 xvfb-run -a -s "-screen 0 1100x800x24" bash -c '
    export QT_QPA_PLATFORM=xcb
    if [ -n "$1" ]; then $1 >/dev/null 2>&1 & sleep 1; fi
    trayer --edge "$2" --align "$3" --widthtype pixel --width 120 --heighttype pixel --height 28 \
      --SetDockType true --transparent false >/dev/null 2>&1 & sleep 1
    "$4/vaultkeeper"' _ "$wm" "$edge" "$align" "$bin" >/dev/null 2>&1
  python3 - "$work/$name.txt" "$name" <<'PY'
import re, sys
path, name = sys.argv[1], sys.argv[2]
icon = balloon = None
for line in open(path, encoding='utf-8'):
    m = re.match(r'(\S+) \S* ?\[(-?\d+),(-?\d+) (\d+)x(\d+)\]', line)
    if not m:
        continue
    rect = tuple(int(v) for v in m.groups()[1:])
    if m.group(1) == 'QSystemTrayIconSys':
        icon = rect
    elif m.group(1) == 'QBalloonTip' or line.startswith('QLabel TrayNote '):  # Qt's balloon, or our note
        balloon = rect
if not icon:
    sys.exit(f'FAIL: {name}: the tray icon never showed')
if not balloon:
    sys.exit(f'FAIL: {name}: no balloon while the icon showed at {icon}')
def gap(a, b):  # pixels between two rectangles (0 when they touch or overlap)
    dx = max(b[0] - (a[0] + a[2]), a[0] - (b[0] + b[2]), 0)
    dy = max(b[1] - (a[1] + a[3]), a[1] - (b[1] + b[3]), 0)
    return max(dx, dy)
if gap(icon, balloon) > 40:
    sys.exit(f'FAIL: {name}: the balloon {balloon} is not at the icon {icon}')
print(f'PASS: {name}: icon {icon}, balloon {balloon}')
PY
}
status=0
run top-left "" top left || status=1
run bottom-right openbox bottom right || status=1
exit $status
