#!/usr/bin/env bash
# SPDX-License-Identifier: BSL-1.0
# Fails when a tracked C++ source differs from what .clang-format gives.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z -- '*.cpp' '*.hpp' '*.h' | xargs -0 -r clang-format --dry-run --Werror
