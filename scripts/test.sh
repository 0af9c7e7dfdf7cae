#!/usr/bin/env bash
# SPDX-License-Identifier: BSL-1.0
# Installs the dependencies, checks the formatting, then builds and runs the
# whole test suite three times, through the presets in CMakePresets.json: a
# normal build, one under AddressSanitizer and UndefinedBehaviorSanitizer, and
# one under ThreadSanitizer (any sanitizer report fails the run).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
scripts/check-format.sh

jobs=$(nproc)

for preset in default sanitize tsan; do
  echo "== $preset build"
  cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
