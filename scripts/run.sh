#!/usr/bin/env bash
# The main job: set up, build the plug-in, and load it in the host check.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" "$root/build/release" -DMAVIX_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release
"$root/build/release/tools/hostcheck/graviq-hostcheck" "$root/build/release/src/shell/MavixGraviq.so"
