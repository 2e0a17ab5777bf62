#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Takes the user guide's screenshots: TisPad in a virtual X server (Xvfb) with a sample
# TIS-620 file of Thai text.
#   docs/screenshot.png       the window: menu bar and text area
#   docs/screenshot-menu.png  the same with the Edit menu open
# Usage: scripts/screenshot.sh [BUILD_DIR [OUT_DIR]]
#   (defaults: build and docs; run `make build` first)
# Needs xvfb, openbox, xdotool, x11-utils and imagemagick (all in scripts/setup.sh).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$root/docs}
tispad=$build/tispad
if [ ! -x "$tispad" ]; then
  echo "screenshot.sh: $tispad is missing; build first (make build)" >&2
  exit 1
fi

work=$(mktemp -d)
xvfb_pid=
wm_pid=
app_pid=
bus_pid=
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
  if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; fi
  if [ -n "$bus_pid" ]; then kill "$bus_pid" 2>/dev/null || true; wait "$bus_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to the given descriptor.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -br 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
if [ ! -s "$work/display" ]; then
  echo "screenshot.sh: Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(cat "$work/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

# A session bus of its own (scripts/private_bus.sh); home, configuration and caches are
# folders of this run.
source "$root/scripts/private_bus.sh"
start_private_bus "$work" || { echo "screenshot.sh: no session bus" >&2; exit 1; }
export DBUS_SESSION_BUS_ADDRESS
mkdir -p "$work/home" "$work/cache"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/cache"

# A window manager gives the window its frame and the caption.
HOME="$work" XDG_CONFIG_HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
for _ in $(seq 50); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done

# The sample: Thai text with Thai digits and punctuation, CR LF line breaks, TIS-620.
printf '%s\r\n' \
  'สวัสดีครับ ยินดีต้อนรับ' \
  'ภาษาไทยพิมพ์ง่าย อ่านง่าย บันทึกเป็นไฟล์ได้ทันที' \
  'ตัวเลขไทย ๑๒๓๔๕๖๗๘๙๐' \
  '"คำพูด" (วงเล็บ) ฯลฯ ๆ' |
  iconv -f UTF-8 -t TIS-620 >"$work/SAMPLE.TXT"

LANG=C.UTF-8 "$tispad" "$work/SAMPLE.TXT" >"$work/tispad.log" 2>&1 &
app_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^TisPad - ' | head -n 1)
if [ -z "$window" ]; then
  echo "screenshot.sh: the TisPad window did not appear" >&2
  cat "$work/tispad.log" >&2
  exit 1
fi
sleep 1  # let it paint
mkdir -p "$out"
import -frame -window "$window" "$out/screenshot.png"

# The Edit menu opens in a window of its own, so this one is cut from the whole screen:
# everything but the black background.
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --window "$window" alt+e
sleep 1
import -window root "$work/screen.png"
convert "$work/screen.png" -trim +repage "$out/screenshot-menu.png"
echo "wrote $out/screenshot.png and $out/screenshot-menu.png"
