#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian packages from a clean copy of this tree, checks them with lintian,
# installs them with apt-get, starts tispad from the installed desktop entry in Xvfb
# and checks that it runs with its font and Qt's Japanese dialogs, then removes and
# purges the packages and checks that they leave nothing behind.
#
#   scripts/check-packages.sh [OUTPUT_DIR]
#
# Installs and removes packages system-wide, as root or through sudo: tispad, tisconv
# and fonts-tispad are purged at the end, also when they were installed before. Needs
# the packages of scripts/setup.sh. The built packages are kept in OUTPUT_DIR (default:
# a temporary folder, removed at the end). Exit status 0 when every check passes.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
packages=(tispad tisconv fonts-tispad)
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

source "$repo/scripts/as_root.sh"
as_root "check-packages.sh: it installs the packages it builds (${packages[*]})"
apt_get() { "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q "$@"; }

work=$(mktemp -d)
chmod 755 "$work"  # the build's tests run some programs as nobody
xvfb_pid= tispad_pid= wm_pid= bus_pid= installed=
cleanup() {
  for pid in $tispad_pid $wm_pid $bus_pid $xvfb_pid; do kill "$pid" 2>/dev/null || true; done
  if [ -n "$installed" ]; then
    apt_get purge "${packages[@]}" >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
out=${1:-$work}
mkdir -p "$out"

step() { printf '\n== %s\n' "$*"; }
fail() { echo "check-packages.sh: $*" >&2; exit 1; }

step "A clean tree: the tracked files as they are now"
src="$work/tispad"
mkdir -p "$src"
tree=$(git -C "$repo" stash create)
git -C "$repo" archive "${tree:-HEAD}" | tar -x -C "$src"

step "Build dependencies"
if ! (cd "$src" && dpkg-checkbuilddeps); then
  apt_get update
  apt_get build-dep --no-install-recommends "$src"
fi

step "dpkg-buildpackage -us -uc -b"
(cd "$src" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b)
changes=$(ls "$work"/tispad_*.changes)
debs=()
for p in "${packages[@]}"; do
  deb=$(ls "$work"/"${p}"_*.deb) || fail "no package $p was built"
  debs+=("$deb")
done
[ "$out" = "$work" ] || cp "${debs[@]}" "$changes" "$out"/

step "lintian"
lintian --fail-on error "$changes"

# Every path under /usr, /etc and /opt (caches and package records live in /var).
snapshot() { find /usr /etc /opt -xdev 2>/dev/null | LC_ALL=C sort > "$1"; }

# Another editor of plain text, as a desktop has one: its entry in a data folder after the
# system's, so that the system's entries come first wherever xdg-mime looks.
other="$work/other-editor"
mkdir -p "$other/applications"
cat > "$other/applications/tispad-check-other-editor.desktop" <<'END'
[Desktop Entry]
Type=Application
Name=Another Editor
Exec=true %f
MimeType=text/plain;
END
update-desktop-database "$other/applications"
default_text_editor() {
  env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u XDG_CONFIG_HOME HOME="$work/xdg-home" \
    XDG_DATA_HOME="$work/xdg-home/share" XDG_DATA_DIRS="/usr/local/share:/usr/share:$other" \
    xdg-mime query default text/plain
}
mkdir -p "$work/xdg-home"
default_before=$(default_text_editor)
[ -n "$default_before" ] || fail "xdg-mime finds no default for text/plain even with another editor"

step "apt-get install, once to bring in the dependencies"
installed=yes
apt_get install --no-install-recommends "${debs[@]}"
apt_get purge "${packages[@]}"
snapshot "$work/before"
apt_get install --no-install-recommends "${debs[@]}"

step "The installed files"
entry=/usr/share/applications/io.github.tispad.TisPad.desktop
desktop-file-validate "$entry"
appstreamcli validate --no-net /usr/share/metainfo/io.github.tispad.TisPad.metainfo.xml
for size in 16x16 22x22 24x24 32x32 48x48 64x64 128x128 256x256; do
  [ -s "/usr/share/icons/hicolor/$size/apps/tispad.png" ] || fail "no icon at $size"
done
[ -s /usr/share/icons/hicolor/scalable/apps/tispad.svg ] || fail "no scalable icon"
for page in tispad tisconv; do
  out_warnings=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 -Z "/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$out_warnings" ] || fail "man $page: $out_warnings"
done
font=/usr/share/fonts/truetype/tispad/ThaiKeymappedNaro.ttf
[ "$(fc-match -f '%{file}' 'Thai Keymapped Naro')" = "$font" ] || fail "fc-match does not find $font"
# Never a fallback: not for a family or a language, nor for a character only it has
# (control pictures, its private-use placeholders, fullwidth marks), nor in a sorted list.
for pattern in sans-serif:lang=th serif:lang=th monospace:lang=th serif:lang=en monospace:lang=ja \
               sans-serif serif monospace :charset=2400-241f sans-serif:charset=2400-241f \
               :charset=2421 :charset=f7ff sans-serif:charset=f780-f7ff :charset=ff02 sans-serif:charset=e01; do
  [ "$(fc-match -f '%{file}' "$pattern")" != "$font" ] || fail "fc-match $pattern gives the keymapped font"
  ! fc-match -s -f '%{file}\n' "$pattern" | grep -qxF "$font" || fail "fc-match -s $pattern lists the keymapped font"
done
# The desktop keeps its own default editor for plain text.
default_after=$(default_text_editor)
[ "$default_after" = "$default_before" ] \
  || fail "xdg-mime query default text/plain gives $default_after, before the install $default_before"
echo "default for text/plain: $default_after, as before the install"
printf '\xA1\xD2\r\n' > "$work/sample.TXT"  # KO KAI, SARA AA
[ "$(tisconv -f TIS-620 -t UTF-8 "$work/sample.TXT")" = "$(printf '\xE0\xB8\x81\xE0\xB8\xB2\r')" ] \
  || fail "the installed tisconv converts wrongly"

step "tispad started from the desktop entry, in Xvfb"
coproc XVFB { exec Xvfb -displayfd 1 -nolisten tcp -screen 0 1024x768x24 2>/dev/null; }
xvfb_pid=$XVFB_PID
read -r -t 10 number <&"${XVFB[0]}" || fail "Xvfb did not start"
export DISPLAY=":$number"
# The window manager's log and session files go to the work folder, not the caller's home.
mkdir -p "$work/wm"
HOME="$work/wm" XDG_CONFIG_HOME="$work/wm" XDG_CACHE_HOME="$work/wm" openbox --sm-disable >/dev/null 2>&1 &
wm_pid=$!
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
# The command line of the entry's Exec key, with the file in place of %f.
read -r -a command <<< "$(sed -n 's/^Exec=//p' "$entry" | head -n 1)"
for i in "${!command[@]}"; do
  [ "${command[$i]}" = "%f" ] && command[$i]="$work/sample.TXT"
done
# A session bus of its own that activates nothing, and a home of its own: the toolkit
# then neither autolaunches a bus nor leaves anything behind.
source "$repo/scripts/private_bus.sh"
start_private_bus "$work" || fail "no session bus"
mkdir -p "$work/home"
(cd "$work" && DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
   XDG_CACHE_HOME="$work/cache" exec "${command[@]}") >"$work/tispad.log" 2>&1 &
tispad_pid=$!
window=
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --pid "$tispad_pid" --name '^TisPad - sample.TXT$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || fail "no window 'TisPad - sample.TXT' (log: $(cat "$work/tispad.log"))"
# The files the program has loaded: its font, Qt's Japanese translation, and a font
# for the Japanese of the menus.
mapped() { awk '{print $6}' "/proc/$tispad_pid/maps" | LC_ALL=C sort -u; }
japanese_font() {
  mapped | grep -E '\.(ttf|otf|ttc)$' | while read -r file; do
    fc-query -f '%{lang}\n' "$file" 2>/dev/null | tr '|' '\n' | grep -qx ja && echo "$file"
  done | head -n 1
}
for _ in $(seq 50); do
  [ -n "$(japanese_font)" ] && break
  sleep 0.1
done
[ -n "$(japanese_font)" ] || fail "tispad has loaded no Japanese font: $(mapped | tr '\n' ' ')"
# The text area's font may be mapped only when the first text is drawn, a little after
# the window shows on a busy machine: wait for each file as for the Japanese font.
for file in "$font" /usr/share/qt6/translations/qtbase_ja.qm; do
  for _ in $(seq 100); do
    mapped | grep -qxF "$file" && break
    sleep 0.1
  done
  mapped | grep -qxF "$file" || fail "tispad has not loaded $file"
done
echo "loaded: $font, qtbase_ja.qm, $(japanese_font)"
# A change, then Exit: the question whether to save, a second window of the program.
xdotool windowactivate --sync "$window"
xdotool type d
sleep 0.2
xdotool key alt+f
sleep 0.2
xdotool key x
question=
for _ in $(seq 50); do
  question=$(xdotool search --onlyvisible --pid "$tispad_pid" --name '^TisPad$' 2>/dev/null | head -n 1) && [ -n "$question" ] && break
  sleep 0.1
done
[ -n "$question" ] || fail "Exit after a change asked nothing"
xdotool windowactivate --sync "$question"
xdotool key n  # No: do not save, and end
for _ in $(seq 100); do
  kill -0 "$tispad_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$tispad_pid" 2>/dev/null && fail "tispad did not end after No"
wait "$tispad_pid" || fail "tispad ended with status $?"
tispad_pid=
echo "started, showed its font and Japanese dialogs, asked before closing, ended"

step "apt-get remove, and apt-get purge of a new install: nothing left behind"
apt_get remove "${packages[@]}"
snapshot "$work/removed"
diff "$work/before" "$work/removed" || fail "apt-get remove left the files above"
apt_get install --no-install-recommends "${debs[@]}"
apt_get purge "${packages[@]}"
snapshot "$work/purged"
diff "$work/before" "$work/purged" || fail "apt-get purge left the files above"
for p in "${packages[@]}"; do
  # Purged: unknown to dpkg, or known as not installed ("un", "pn").
  status=$(dpkg-query -W -f '${db:Status-Abbrev}' "$p" 2>/dev/null || true)
  [ -z "$status" ] || [ "${status:1:1}" = "n" ] || fail "$p is still known to dpkg as '$status'"
done
installed=
echo "all checks passed"
