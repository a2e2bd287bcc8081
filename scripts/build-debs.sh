#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# build-debs.sh SOURCE_TREE OUT_DIR: builds the Debian packages (graviq,
# mavix-graviq-vst, mavix-graviq-lv2) from an unpacked source tree, which needs
# no .git, checks them with lintian and copies the .deb files into OUT_DIR.
# DEB_BUILD_OPTIONS (nocheck, parallel=N, ...) and SOURCE_DATE_EPOCH pass
# through; SOURCE_DATE_EPOCH defaults to the date of debian/changelog.
# It installs nothing: scripts/setup.sh brings what it needs.
set -euo pipefail

if (($# != 2)); then
  echo "usage: $0 SOURCE_TREE OUT_DIR" >&2
  exit 2
fi
source_tree=$(cd "$1" && pwd)
mkdir -p "$2"
out_dir=$(cd "$2" && pwd)
[[ -f "$source_tree/debian/control" ]] || { echo "$0: no debian/control in $source_tree" >&2; exit 2; }

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(dpkg-parsechangelog -l "$source_tree/debian/changelog" -STimestamp)}
# Without the tests their build dependencies are not needed either.
if [[ " ${DEB_BUILD_OPTIONS:-} " == *" nocheck "* && " ${DEB_BUILD_PROFILES:-} " != *" nocheck "* ]]; then
  export DEB_BUILD_PROFILES="${DEB_BUILD_PROFILES:+$DEB_BUILD_PROFILES }nocheck"
fi

# dpkg-buildpackage builds inside the tree and writes its results beside it,
# so it works on a copy and leaves SOURCE_TREE and its folder as they were.
work=$(mktemp -d "${TMPDIR:-/tmp}/mavix-graviq-debs.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Open to all: run as root, the test suite runs graviq as nobody here too.
chmod 755 "$work"
mkdir "$work/mavix-graviq"
tar -C "$source_tree" --exclude=./.git --exclude=./build -cf - . | tar -C "$work/mavix-graviq" -xf -

(cd "$work/mavix-graviq" && dpkg-buildpackage -us -uc -b -Jauto)

changes=("$work"/*.changes)
lintian --fail-on error,warning --info "${changes[@]}"

debs=("$work"/*.deb)
cp "${debs[@]}" "$out_dir/"
printf 'wrote %s\n' "${debs[@]/#$work/$out_dir}"
