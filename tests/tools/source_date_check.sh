#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# source_date_check.sh MODULE CMAKE: the date the manual page carries comes from
# SOURCE_DATE_EPOCH when set, else from the last commit of the sources' own
# checkout, else from the fixed date in the module; never from the clock,
# and not from a checkout the sources were merely unpacked into.
set -euo pipefail
module=$(realpath "$1") cmake=${2:-cmake}
printer=$(dirname "$(realpath "$0")")/source_date_print.cmake
if ! command -v git >/dev/null; then
  echo "SKIP: git is missing (Debian package git)"
  exit 77
fi
fallback=$(sed -n 's/^set(MAVIX_SOURCE_DATE_FALLBACK "\(.*\)")$/\1/p' "$module")
[[ $fallback =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}$ ]] || { echo "FAIL: no fixed date in $module"; exit 1; }
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

# A checkout whose last commit is 2001-02-03 23:30 UTC (2001-02-04 in Tokyo),
# with an unpacked source tree in a folder of it.
git init -q "$root/checkout"
mkdir "$root/checkout/unpacked" "$root/plain"
touch "$root/checkout/file" "$root/checkout/unpacked/file"
git -C "$root/checkout" add .
GIT_COMMITTER_DATE="2001-02-03T23:30:00Z" GIT_AUTHOR_DATE="2001-02-03T23:30:00Z" \
  git -C "$root/checkout" -c user.name=test -c user.email=test@example.invalid -c commit.gpgsign=false commit -q -m test

failed=0
_check() {  # what, expected, source folder, environment...
  local what=$1 expected=$2 source=$3 got
  shift 3
  got=$(env -u SOURCE_DATE_EPOCH "$@" "$cmake" -DMODULE="$module" -DSOURCE="$source" -P "$printer")
  if [[ $got == "$expected" ]]; then
    echo "ok: $what: $got"
  else
    echo "FAIL: $what: expected $expected, got $got"
    failed=1
  fi
}
_check "SOURCE_DATE_EPOCH, in UTC" 1970-01-01 "$root/checkout" SOURCE_DATE_EPOCH=86399 TZ=Asia/Tokyo
_check "the last commit, in UTC" 2001-02-03 "$root/checkout" TZ=Asia/Tokyo
_check "no checkout" "$fallback" "$root/plain"
_check "unpacked into another checkout" "$fallback" "$root/checkout/unpacked"
exit $failed
