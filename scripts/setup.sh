#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that TisPad needs.
#   scripts/setup.sh           every package that building, running and testing need
#   scripts/setup.sh --build   only those that building and installing the programs need
#                              (cmake -DBUILD_TESTING=OFF, then cmake --install)
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev libgtest-dev libgmock-dev
  # build and run: libthai's rules, word breaker and dictionary for tisconv's mixed text;
  # the English word list it reads where installed
  libthai-dev libthai-data wamerican
  # the X server's keyboard layouts, and the US one for the position of a key
  libxkbcommon-x11-dev xkb-data
  # run: Qt's platform plugins, Thai line breaking, Qt's Japanese translation,
  # the Thai source font of the bundled keymapped font, a Japanese UI font
  qt6-qpa-plugins libthai0 qt6-translations-l10n fontconfig
  fonts-tlwg-garuda-ttf fonts-ipafont-gothic python3 python3-fonttools
  # tests: an X server and the tools that drive it like a user, and a session bus of
  # each test's own
  dbus-daemon xvfb xauth xdotool xclip x11-utils x11-apps imagemagick desktop-file-utils xdg-utils util-linux
  # keyboard layouts switched and keys pressed by keycode (setxkbmap, XTEST)
  x11-xkb-utils libxtst6
  # tests of the manual pages, the AppStream metadata and the scalable icon
  man-db appstream librsvg2-bin fonts-dejavu-core
  # building and checking the Debian packages (scripts/check-packages.sh), and the build
  # in a clean Debian 12 chroot (scripts/check-clean-build.sh)
  build-essential debhelper lintian debootstrap
  # benchmarks: peak memory of a run; GNU parallel, for the test of a corpus cut in parts;
  # the save kill loop on a FUSE file system
  time parallel bindfs
  # a window manager, for the end-to-end test that minimises and restores the window
  openbox
  # input methods typed through end to end, each on a session bus of the test's own:
  # ibus with its m17n Thai (Kesmanee) engine, fcitx5 with its LibThai engine and Qt 6 module
  dbus-daemon ibus ibus-m17n m17n-db fcitx5 fcitx5-libthai fcitx5-frontend-qt6
  # make fuzz: clang with libFuzzer (libclang_rt.fuzzer is in libclang-rt-14-dev)
  clang-14 libclang-rt-14-dev
)

# Building: the compiler and Qt; the keymapped font is made from a TLWG Thai font with
# fontTools, the icons by a Python script.
build_packages=(
  cmake ninja-build g++ make pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
  libxkbcommon-x11-dev fonts-tlwg-garuda-ttf python3 python3-fonttools libthai-dev libthai-data
)
case "${1-}" in
  "") ;;
  --build) packages=("${build_packages[@]}") ;;
  *) echo "usage: scripts/setup.sh [--build]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

source "$(dirname "$0")/as_root.sh"
as_root "scripts/setup.sh: these packages are missing: ${missing[*]}"
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
