#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the source package in a clean, minimal Debian 12 chroot, as a build daemon does,
# and runs the README's test command there as a new user:
#
#   1. a minimal Debian 12 (debootstrap --variant=minbase, with build-essential), made
#      once and kept as a tarball in CACHE_DIR; each run unpacks it afresh;
#   2. in one copy, `apt-get build-dep -P nocheck` from debian/control alone, then
#      dpkg-buildpackage with the nocheck profile, as a user without root and with HOME
#      unset; in another copy, side by side, `apt-get build-dep` and dpkg-buildpackage
#      with its tests, the same way;
#   3. in the second copy, a new user in the sudo group clones the tree with git and runs
#      the README's test command, `bash scripts/setup.sh && make test`;
#   4. in a third copy, beside the builds, the README's install without the tests:
#      `bash scripts/setup.sh --build && make install` as root.
#
#   scripts/check-clean-build.sh
#
# Needs root (debootstrap, chroot, mounts), debootstrap and the network to Debian's
# archive. Exit status 0 when both builds and the test command pass; a dependency
# missing from debian/control or scripts/setup.sh fails one of them. Downloaded
# packages are kept in CACHE_DIR/archives*, so a second run fetches nothing it already has.
# The mounts live in a mount namespace of their own, so they vanish with the script.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cache=${CACHE_DIR:-/var/cache/tispad-clean-build}
suite=bookworm
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

fail() { echo "check-clean-build.sh: $*" >&2; exit 1; }
step() { printf '\n== %s: %s\n' "$(date -u +%H:%M:%S)" "$*"; }
[ "$(id -u)" -eq 0 ] || fail "run it as root (it makes a chroot)"
command -v debootstrap >/dev/null || fail "debootstrap is missing: apt-get install debootstrap"

# The first Debian mirror this machine's apt uses (deb822 or one-line form).
mirror=$(sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*\).*/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null \
  | grep -v security | head -n 1 || true)
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" && $3 !~ /security/ {print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)
mirror=${mirror:-http://deb.debian.org/debian}

mkdir -p "$cache/archives/partial"  # the packages of debootstrap
base="$cache/$suite-minbase.tar"
# Made again once a month, so that what each run must upgrade stays small.
[ -z "$(find "$base" -mtime +30 2>/dev/null)" ] || rm -f "$base"
if [ ! -s "$base" ]; then
  step "Making the minimal Debian 12 chroot (kept as $base)"
  fresh=$(mktemp -d "$cache/debootstrap.XXXXXX")
  debootstrap --variant=minbase --include=build-essential --cache-dir="$cache/archives" \
    "$suite" "$fresh" "$mirror" > "$cache/debootstrap.log" 2>&1 \
    || { tail -n 20 "$cache/debootstrap.log" >&2; rm -rf --one-file-system "$fresh"; fail "debootstrap failed"; }
  cat > "$fresh/etc/apt/sources.list" <<EOF
deb $mirror $suite main
deb $mirror $suite-updates main
EOF
  rm -f "$fresh"/var/cache/apt/archives/*.deb
  chmod 755 "$fresh"  # mktemp made it 0700, and it becomes the chroot's /
  # The package cache is a folder of the host: apt's own user there may not write it.
  echo 'APT::Sandbox::User "root";' > "$fresh/etc/apt/apt.conf.d/90tispad-sandbox"
  tar -C "$fresh" -cf "$base.new" . && mv "$base.new" "$base"
  rm -rf --one-file-system "$fresh"
fi

work=$(mktemp -d /var/tmp/tispad-clean-build.XXXXXX)
cleanup() {
  # Nothing is mounted here outside the namespace; --one-file-system all the same.
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT

# The tracked files as they are now, as the source tree and as a git repository to clone.
step "A clean tree of the tracked files"
mkdir -p "$work/src"
tree=$(git -C "$repo" stash create)
git -C "$repo" archive "${tree:-HEAD}" | tar -x -C "$work/src"
git init -q --bare "$work/clone.git"
git -C "$repo" push -q "$work/clone.git" "$(git -C "$repo" rev-parse "${tree:-HEAD}"):refs/heads/main"
git -C "$work/clone.git" symbolic-ref HEAD refs/heads/main

# A fresh chroot NAME unpacked from the tarball, with the source tree and the repository.
unpack() {
  local root="$work/$1"
  mkdir -p "$root"
  tar -C "$root" -xf "$base"
  chmod 755 "$root"
  cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
  mkdir -p "$root/build" "$cache/archives-$1/partial"
  cp -a "$work/src" "$root/build/tispad"
  cp -a "$work/clone.git" "$root/tispad.git"
}

# Runs a command in chroot NAME, in a mount namespace of its own (proc, sys, a small
# /dev and the package cache), with a clean environment.
in_chroot() {
  local name=$1 root="$work/$1"
  shift
  unshare --mount --propagation private -- bash -c '
    set -euo pipefail
    root=$1 cache=$2 name=$3; shift 3
    mount -t proc proc "$root/proc"
    mount -t sysfs sysfs "$root/sys"
    mount -t tmpfs -o mode=755 tmpfs "$root/dev"
    for d in null zero full random urandom tty; do
      touch "$root/dev/$d"; mount --bind "/dev/$d" "$root/dev/$d"
    done
    mkdir -p "$root/dev/pts" "$root/dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
    ln -s pts/ptmx "$root/dev/ptmx"
    mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
    ln -s /proc/self/fd "$root/dev/fd"
    ln -s /proc/self/fd/0 "$root/dev/stdin"
    ln -s /proc/self/fd/1 "$root/dev/stdout"
    ln -s /proc/self/fd/2 "$root/dev/stderr"
    mount --bind "$cache/archives-$name" "$root/var/cache/apt/archives"
    exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 \
      DEBIAN_FRONTEND=noninteractive "$@"
  ' bash "$root" "$cache" "$name" "$@"
}

# The steps, run inside a chroot by bash -c.
build_script='
  set -euo pipefail
  profile=$1 jobs=$2
  apt-get update -q
  cd /build/tispad
  if [ "$profile" = nocheck ]; then
    apt-get build-dep -y -q --no-install-recommends -P nocheck .
  else
    apt-get build-dep -y -q --no-install-recommends .
  fi
  useradd --no-create-home --home-dir /nonexistent builder
  chown -R builder: /build
  export DEB_BUILD_OPTIONS="parallel=$jobs${profile:+ nocheck}"
  [ -z "$profile" ] || export DEB_BUILD_PROFILES=$profile
  echo "dpkg-buildpackage as builder, HOME unset, DEB_BUILD_OPTIONS=$DEB_BUILD_OPTIONS DEB_BUILD_PROFILES=${DEB_BUILD_PROFILES-}"
  setpriv --reuid=builder --regid=builder --init-groups -- \
    env -u HOME DEB_BUILD_OPTIONS="$DEB_BUILD_OPTIONS" ${DEB_BUILD_PROFILES:+DEB_BUILD_PROFILES=$DEB_BUILD_PROFILES} \
    dpkg-buildpackage -us -uc -b
  ls /build/*.deb
'
install_script='
  set -euo pipefail
  apt-get update -q
  cd /build/tispad
  bash scripts/setup.sh --build
  make install PREFIX=/opt/tispad-install JOBS=$1
  test -x /opt/tispad-install/bin/tispad && test -x /opt/tispad-install/bin/tisconv
  echo "installed: $(cd /opt/tispad-install && find . -type f | wc -l) files"
'
readme_script='
  set -euo pipefail
  # What the README asks for before its commands: git to clone, sudo for a user.
  apt-get install -y -q --no-install-recommends git sudo ca-certificates
  useradd --create-home --shell /bin/bash --groups sudo tester
  # No one answers a password prompt here.
  echo "tester ALL=(ALL:ALL) NOPASSWD: ALL" > /etc/sudoers.d/tester
  chmod 0440 /etc/sudoers.d/tester
  chown -R tester: /tispad.git
  su - tester -c "git clone -q /tispad.git tispad && cd tispad && bash scripts/setup.sh && make test JOBS=$1"
'

step "Three chroots side by side: the nocheck build, the build with its tests, setup.sh --build and make install"
unpack nocheck
unpack full
unpack install
set +e
in_chroot install bash -c "$install_script" bash "$jobs" > "$work/install.log" 2>&1 &
install_pid=$!
in_chroot nocheck bash -c "$build_script" bash nocheck "$jobs" > "$work/nocheck.log" 2>&1 &
nocheck_pid=$!
in_chroot full bash -c "$build_script" bash "" "$jobs" > "$work/full.log" 2>&1
full_rc=$?
wait "$nocheck_pid"
nocheck_rc=$?
wait "$install_pid"
install_rc=$?
set -e
for name in nocheck full install; do
  rc_var=${name}_rc
  if [ "${!rc_var}" -ne 0 ]; then
    echo "--- the $name build: its errors, then its end" >&2
    grep -E -A3 'CMake Error|not found|Could NOT|The following tests FAILED|Failed|unmet|Unmet' "$work/$name.log" | head -n 60 >&2 || true
    echo "..." >&2
    tail -n 20 "$work/$name.log" >&2
  else
    echo "the $name build: $(grep -c '\.deb$' "$work/$name.log") packages; $(grep '^installed:' "$work/$name.log" || true)"
  fi
done
[ "$nocheck_rc" -eq 0 ] || fail "the build with DEB_BUILD_PROFILES=nocheck failed"
[ "$full_rc" -eq 0 ] || fail "the build with its tests failed"
[ "$install_rc" -eq 0 ] || fail "scripts/setup.sh --build && make install failed"

step "The README's test command as a new user with sudo, in the chroot of the full build"
set +e
in_chroot full bash -c "$readme_script" bash "$jobs" > "$work/readme.log" 2>&1
readme_rc=$?
set -e
tail -n 5 "$work/readme.log"
[ "$readme_rc" -eq 0 ] || { tail -n 60 "$work/readme.log" >&2; fail "the README's test command failed as a new user"; }
echo "clean build: both builds, the install and the README's test command passed"
