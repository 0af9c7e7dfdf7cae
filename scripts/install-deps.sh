#!/usr/bin/env bash
# SPDX-License-Identifier: BSL-1.0
# Installs every Debian package the build, the tests, the tools and the
# benchmarks need. Returns at once when all of them are already installed;
# when another apt or dpkg holds the package lock, waits for it instead of
# failing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config binutils
  dpkg-dev file
  libgtest-dev libgmock-dev libbenchmark-dev
  lv2-dev liblilv-dev lilv-utils sordi
  libsndfile1-dev sox
  lv2file
  ffmpeg ecasound
  jackd2 jalv pipewire pipewire-bin wireplumber dbus
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  clang-format
)

# How long to wait for another package manager to let go of its lock.
lock_wait_seconds=1800

missing_packages() {
  local package
  for package in "${packages[@]}"; do
    if [ "$(dpkg-query -W -f='${db:Status-Abbrev}' "$package" 2>/dev/null)" != "ii " ]; then
      echo "$package"
    fi
  done
}

missing=$(missing_packages)
if [ -z "$missing" ]; then
  exit 0
fi

# No questions from the packages' configuration; sudo would drop the
# variable from the environment, so it goes on the command line.
as_root=(env DEBIAN_FRONTEND=noninteractive)
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo "${as_root[@]}")
fi

# One run of this script at a time on a machine; a run that waited here finds
# the packages the other one installed.
exec 9>"${TMPDIR:-/tmp}/orvel-install-deps.lock"
flock 9
missing=$(missing_packages)
if [ -z "$missing" ]; then
  exit 0
fi

# apt-get update does not honour DPkg::Lock::Timeout for the lists lock, so
# it is retried while another apt holds that lock.
update_package_lists() {
  local log waited=0
  log=$(mktemp)
  trap 'rm -f "$log"' RETURN
  until "${as_root[@]}" apt-get -o DPkg::Lock::Timeout="$lock_wait_seconds" update 2>"$log"; do
    cat "$log" >&2
    if ! grep -q 'Could not get lock' "$log" || [ "$waited" -ge "$lock_wait_seconds" ]; then
      return 1
    fi
    echo "install-deps: waiting for the package lock held by another apt..." >&2
    sleep 5
    waited=$((waited + 5))
  done
  cat "$log" >&2
}

echo "install-deps: installing" $missing
update_package_lists
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout="$lock_wait_seconds" \
  install -y --no-install-recommends "${packages[@]}"
