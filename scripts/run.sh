#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The main job: set up, build the plug-in and the renderer, and run the demo.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/release" -DMAVIX_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release
"$root/build/release/tools/graviq/graviq" demo "$root/build/demo"
