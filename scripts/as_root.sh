# SPDX-License-Identifier: MIT
# Sourced by the scripts that install packages. as_root MESSAGE sets the array `sudo`
# to what runs a command as root: nothing when this is root, sudo where it is installed.
# With neither, it prints MESSAGE and the way out on standard error and ends the script.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    sudo=()
  elif command -v sudo >/dev/null; then
    sudo=(sudo)
  else
    echo "$1" >&2
    echo "Installing them needs root: run this as root, or install sudo." >&2
    exit 1
  fi
}
