#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up the machine and runs every test: GCC and Clang builds, the
# sanitizer runs (address and undefined; thread where threads meet), short
# fuzzing runs of the parsers of outside input, and the release: made twice
# and compared byte for byte, its packages installed on a fresh Debian 12 and
# purged, its archive installed and uninstalled.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${MAVIX_BUILD_ROOT:-$root/build}
"$root/scripts/setup.sh"

step() { printf '\n=== %s\n' "$*"; }
run_ctest() { (cd "$1" && shift && ctest --output-on-failure --timeout 600 -j2 "$@"); }

step "GCC build and tests"
CC=gcc CXX=g++ "$root/scripts/build.sh" "$out/gcc" -DMAVIX_BUILD_BENCH=ON
run_ctest "$out/gcc"
nm -D --defined-only "$out/gcc/src/shell/MavixGraviq.so"

step "Clang build and tests"
CC=clang CXX=clang++ "$root/scripts/build.sh" "$out/clang" -DMAVIX_BUILD_BENCH=ON
run_ctest "$out/clang"

step "AddressSanitizer and UndefinedBehaviorSanitizer"
CC=clang CXX=clang++ "$root/scripts/build.sh" "$out/asan" -DMAVIX_SANITIZE=address,undefined -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS=suppressions="$root/tests/lsan.supp" \
  UBSAN_OPTIONS=print_stacktrace=1 run_ctest "$out/asan"

step "ThreadSanitizer"
CC=clang CXX=clang++ "$root/scripts/build.sh" "$out/tsan" -DMAVIX_SANITIZE=thread
TSAN_OPTIONS=halt_on_error=1 run_ctest "$out/tsan"

if [[ -f "$root/fuzz/run.sh" ]]; then
  step "Fuzzing"
  CC=clang CXX=clang++ "$root/scripts/build.sh" "$out/fuzz" -DMAVIX_FUZZ=ON -DMAVIX_BUILD_TESTS=OFF -DMAVIX_BUILD_TOOLS=OFF
  "$root/fuzz/run.sh" "$out/fuzz" "${MAVIX_FUZZ_SECONDS:-60}"
fi
step "Release: made twice and compared, then installed on a fresh Debian 12 and from the archive"
release="$out/release"
"$root/scripts/check-reproducible.sh" "$release"
"$root/scripts/check-clean-install.sh" "$release"
"$root/scripts/check-archive.sh" "$release"/mavix-graviq-*-linux-x86_64.tar.gz

step "All test runs passed"
