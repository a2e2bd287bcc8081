#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check-reproducible.sh: makes the release of the current commit twice, from
# two clones in different folders, with the same SOURCE_DATE_EPOCH and no
# compiler cache, and compares the two dist/ folders byte for byte. On a
# difference it names the files and, inside archives and packages, the members
# that differ. Only committed work is checked: the clones hold HEAD. Given a
# folder, it leaves the first release's files there for the checks that follow
# (scripts/test.sh installs them).
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd)
head=$(git -C "$root" rev-parse HEAD)
keep=${1:-}

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct)}
export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }nocheck"
# A cache would hand both builds the same objects and hide what leaks.
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
export CCACHE_DISABLE=1

work=$(mktemp -d "${TMPDIR:-/tmp}/mavix-reproducible.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Folders of different names and depths, so that a path compiled in shows.
first=$work/one/mavix-graviq
second=$work/second-build/deeper/graviq-src

for clone in "$first" "$second"; do
  git clone --quiet --no-checkout "$root" "$clone"
  git -C "$clone" checkout --quiet --detach "$head"
  echo "== release.sh in $clone (log: $clone.release.log)"
  if ! (cd "$clone" && scripts/release.sh >"$clone.release.log" 2>&1); then
    tail -n 40 "$clone.release.log" >&2
    echo "check-reproducible.sh: release.sh failed in $clone" >&2
    exit 1
  fi
done

# The members of an archive or package that differ, by content or by header.
unpack() {  # unpack FILE DIR: the contents, and a listing of the headers in DIR.listing
  mkdir -p "$2"
  case $1 in
    *.tar.gz | *.tgz)
      tar -tvzf "$1" >"$2.listing"
      tar -xzf "$1" -C "$2"
      ;;
    *.deb)
      { dpkg-deb --info "$1"; dpkg-deb --contents "$1"; } >"$2.listing"
      dpkg-deb -R "$1" "$2"
      ;;
    *) return 1 ;;
  esac
}

differ=0
while IFS= read -r name; do
  a=$first/dist/$name
  b=$second/dist/$name
  if [[ ! -f $a || ! -f $b ]]; then
    echo "DIFF  $name is in one dist/ only"
    differ=1
    continue
  fi
  if cmp -s "$a" "$b"; then
    echo "same  $name"
    continue
  fi
  echo "DIFF  $name"
  differ=1
  if unpack "$a" "$work/a/$name" && unpack "$b" "$work/b/$name"; then
    diff "$work/a/$name.listing" "$work/b/$name.listing" | sed 's/^/        header: /' || true
    diff -rq "$work/a/$name" "$work/b/$name" |
      sed "s|^Files $work/a/$name/\(.*\) and .* differ\$|member \1 differs|;
           s|^Only in $work/a/$name|only in the first: |; s|^Only in $work/b/$name|only in the second: |;
           s/^/        /" || true
  elif [[ $name == SHA256SUMS ]]; then
    diff "$a" "$b" | sed 's/^/        /' || true
  fi
done < <({ ls -A "$first/dist"; ls -A "$second/dist"; } | sort -u)

if ((differ)); then
  echo "== The two releases differ" >&2
  exit 1
fi
echo "== Both releases are identical, byte for byte ($(ls -A "$first/dist" | wc -l) files)"
if [[ -n $keep ]]; then
  rm -rf "$keep"
  mkdir -p "$(dirname "$keep")"
  cp -a "$first/dist" "$keep"
fi
