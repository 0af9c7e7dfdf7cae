#!/usr/bin/env bash
# SPDX-License-Identifier: BSL-1.0
# Installs every Debian package the build, the tests, the tools and the
# benchmarks need. Safe to run again: apt-get leaves installed packages alone.
set -euo pipefail

packages=(
  build-essential cmake pkg-config binutils
  libgtest-dev libgmock-dev libbenchmark-dev
  lv2-dev liblilv-dev lilv-utils sordi
  libsndfile1-dev sox
  clang-format
)

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  sudo=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update
"${sudo[@]}" apt-get install -y --no-install-recommends "${packages[@]}"
