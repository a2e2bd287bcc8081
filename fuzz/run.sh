#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every fuzz target of a -DMAVIX_FUZZ=ON build for a bounded time over a
# scratch copy of its seed corpus. Fails on the first crash or sanitizer report.
#   fuzz/run.sh <builddir> [seconds per target]
set -euo pipefail
build=${1:?usage: fuzz/run.sh <builddir> [seconds]}
# The targets run in the scratch folder: a relative build folder must not be.
build=$(cd "$build" && pwd)
seconds=${2:-60}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

for target in fuzz_chunk_set fuzz_fxp2txp fuzz_txp_apply fuzz_host_calls fuzz_container_extras fuzz_target_read \
    fuzz_lv2_requests fuzz_lv2_frames fuzz_lv2_state; do
  binary=$(find "$build" -type f -name "$target" -perm -u+x | head -n 1)
  [[ -n "$binary" ]] || { echo "fuzz/run.sh: $target not built in $build" >&2; exit 1; }
  mkdir -p "$work/$target"
  cp "$here/corpus/$target/"* "$work/$target/"
  echo "--- $target: ${seconds}s"
  # The corpus copy grows; crash files land in the scratch folder too.
  (cd "$work" && "$binary" -max_total_time="$seconds" -runs=2000000 -max_len=8192 -timeout=10 \
     -rss_limit_mb=2048 -print_final_stats=1 "$work/$target") || {
    echo "fuzz/run.sh: $target failed" >&2
    for f in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
      [[ -f "$f" ]] && cp "$f" "$build/" && echo "  kept as $build/$(basename "$f")" >&2
    done
    exit 1
  }
done
echo "fuzz/run.sh: all targets ran clean"
