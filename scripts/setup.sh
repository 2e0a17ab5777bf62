#!/usr/bin/env bash
# Installs every Debian package that building, running and testing TisPad need.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libgtest-dev libgmock-dev
  # run: Qt's platform plugins, Thai line breaking, Qt's Japanese translation,
  # the Thai source font of the bundled keymapped font, a Japanese UI font
  qt6-qpa-plugins libthai0 qt6-translations-l10n fontconfig
  fonts-tlwg-garuda-ttf fonts-ipafont-gothic python3 python3-fonttools
  # tests: an X server and the tools that drive it like a user
  xvfb xauth xdotool xclip x11-utils x11-apps imagemagick desktop-file-utils util-linux
  # benchmarks: peak memory of a run
  time
  # a window manager, for the end-to-end test that minimises and restores the window
  openbox
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null; then
  sudo=(sudo)
else
  echo "scripts/setup.sh: these packages are missing: ${missing[*]}" >&2
  echo "Installing them needs root: run this as root, or install sudo." >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
