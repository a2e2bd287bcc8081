#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# build.sh <build-dir> [cmake options...]: configures (once) and builds.
set -euo pipefail
dir=$1; shift
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ ! -f "$dir/build.ninja" ]]; then
  cmake -S "$root" -B "$dir" -G Ninja -DMAVIX_WERROR=ON "$@" >/dev/null
fi
cmake --build "$dir" -j"$(nproc)"
