#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# release.sh: makes a release of the commit checked out here, into dist/ (emptied
# first): the Debian packages, the portable archive, the source archive and
# SHA256SUMS over them. Everything is built from the committed tree alone, so
# the working tree must be clean. SOURCE_DATE_EPOCH (default: the time of the
# last commit) fixes every date inside; DEB_BUILD_OPTIONS is passed on to the
# Debian build.
set -euo pipefail
export LC_ALL=C
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

fail() { echo "release.sh: $*" >&2; exit 1; }

git rev-parse --git-dir >/dev/null 2>&1 || fail "$root is not a git checkout"
[[ -x $root/scripts/build-debs.sh ]] || fail "scripts/build-debs.sh is missing or not executable; it builds the Debian packages"
[[ -x $root/scripts/package-archive.sh ]] || fail "scripts/package-archive.sh is missing"
changes=$(git status --porcelain --untracked-files=normal)
if [[ -n $changes ]]; then
  echo "release.sh: the working tree has changes that are not committed; a release is made from a commit:" >&2
  printf '%s\n' "$changes" >&2
  exit 1
fi

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
version=$(sed -n 's/^project(MavixGraviq VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[[ -n $version ]] || fail "no version in the project() line of CMakeLists.txt"
echo "== Mavix Graviq $version from $(git rev-parse --short HEAD), SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH"

dist=$root/dist
rm -rf "$dist"
mkdir -p "$dist"
work=$(mktemp -d "${TMPDIR:-/tmp}/mavix-release.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The committed tree without .git, a copy for each build so that neither sees
# what the other left behind.
export_tree() {
  mkdir -p "$1"
  git archive --format=tar HEAD | tar -x -C "$1"
}
export_tree "$work/debs/mavix-graviq-$version"
export_tree "$work/archive/mavix-graviq-$version"

echo "== Debian packages"
DEB_BUILD_OPTIONS=${DEB_BUILD_OPTIONS:-} "$root/scripts/build-debs.sh" "$work/debs/mavix-graviq-$version" "$dist"
echo "== Portable archive"
"$root/scripts/package-archive.sh" "$work/archive/mavix-graviq-$version" "$dist"
echo "== Source archive"
git archive --format=tar --prefix="mavix-graviq-$version/" HEAD | gzip -n -9 >"$dist/mavix-graviq-$version.tar.gz"

(cd "$dist" && find . -maxdepth 1 -type f ! -name SHA256SUMS -printf '%f\n' | sort | xargs -d '\n' sha256sum >SHA256SUMS)
echo "== dist/"
(cd "$dist" && cat SHA256SUMS)
