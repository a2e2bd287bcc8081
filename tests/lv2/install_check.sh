#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# install_check.sh BUILD_DIR INSTALL_DIR: `cmake --install` puts the bundle
# into the configured folder (here below a temporary DESTDIR), where lv2ls
# finds the plug-in and lv2info its UI.
set -euo pipefail
build=$1 dir=$2
uri="urn:orvane:mavix-graviq:Mg7x"
if ! command -v lv2ls >/dev/null; then
  echo "SKIP: lv2ls is missing (Debian package lilv-utils; scripts/setup.sh installs it)"
  exit 77
fi
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
DESTDIR=$root cmake --install "$build" --component lv2 >/dev/null
installed=$root$dir
ls "$installed/mavix-graviq.lv2"
[[ $(LV2_PATH=$installed lv2ls) == "$uri" ]] || { echo "FAIL: lv2ls does not list $uri"; exit 1; }
info=$(LV2_PATH=$installed lv2info "$uri")
grep -qF "Binary: file://$installed/mavix-graviq.lv2/mavix-graviq-ui.so" <<<"$info" ||
  { echo "FAIL: lv2info does not show the installed UI binary"; exit 1; }
echo "lv2ls lists $uri from $dir"
