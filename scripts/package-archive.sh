#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# package-archive.sh SOURCE_TREE OUT_DIR: builds the portable archive
# mavix-graviq-<version>-linux-x86_64.tar.gz for distributions other than
# Debian: a Release build in a folder of its own with the C++ runtime and FFTW
# linked in, installed into a staging folder and arranged with install.sh.
# The same tree and SOURCE_DATE_EPOCH give the same archive, byte for byte.
set -euo pipefail
export LC_ALL=C

[[ $# -eq 2 ]] || { echo "usage: $0 SOURCE_TREE OUT_DIR" >&2; exit 2; }
src=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)

if [[ -z ${SOURCE_DATE_EPOCH:-} ]]; then
  SOURCE_DATE_EPOCH=$(git -C "$src" log -1 --format=%ct 2>/dev/null) ||
    { echo "package-archive.sh: set SOURCE_DATE_EPOCH (the tree is no git checkout)" >&2; exit 1; }
fi
export SOURCE_DATE_EPOCH

version=$(sed -n 's/^project(MavixGraviq VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
[[ -n $version ]] || { echo "package-archive.sh: no version in $src/CMakeLists.txt's project() line" >&2; exit 1; }
name=mavix-graviq-$version-linux-x86_64

work=$(mktemp -d "${TMPDIR:-/tmp}/mavix-archive.XXXXXX")
trap 'rm -rf "$work"' EXIT
build=$work/build
stage=$work/stage
top=$work/$name

echo "== Building $name in $build"
# A cache would bring objects compiled elsewhere; the archive is built from scratch.
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DMAVIX_STATIC_RUNTIME=ON -DMAVIX_REPRODUCIBLE=ON \
  -DMAVIX_BUILD_TESTS=OFF -DMAVIX_BUILD_BENCH=OFF -DMAVIX_BUILD_TOOLS=ON -DMAVIX_BUILD_LV2=ON \
  -DCMAKE_INSTALL_PREFIX="$stage" \
  -DMAVIX_VST_INSTALL_DIR="$stage/lib/vst" -DMAVIX_LV2_INSTALL_DIR="$stage/lib/lv2" >/dev/null
cmake --build "$build" -j"$(nproc)"
cmake --install "$build" --strip >/dev/null

take() {  # take STAGED_PATH [NAME]: copies a staged file into the archive's folder
  [[ -e $stage/$1 ]] || { echo "package-archive.sh: cmake --install put no $1" >&2; exit 1; }
  cp -R "$stage/$1" "$top/${2:-$(basename "$1")}"
}
mkdir -p "$top"
take lib/vst/MavixGraviq.so
take lib/lv2/mavix-graviq.lv2
take bin/graviq
take share/man/man1/graviq.1
take share/bash-completion/completions/graviq graviq.bash-completion
take bin/mavix-graviq
take share/man/man1/mavix-graviq.1
take share/applications/mavix-graviq.desktop
take share/icons/hicolor/scalable/apps/mavix-graviq.svg
for doc in README.md COPYING NEWS.md; do
  [[ -f $src/$doc ]] && cp "$src/$doc" "$top/"
done
cp "$src/packaging/install.sh" "$top/"
# Modes from the file's role, never from the umask of whoever builds.
find "$top" -type d -exec chmod 755 {} +
find "$top" -type f -exec chmod 644 {} +
chmod 755 "$top/MavixGraviq.so" "$top/graviq" "$top/mavix-graviq" "$top/install.sh" "$top"/mavix-graviq.lv2/*.so

archive=$out/$name.tar.gz
tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner --format=gnu \
  -C "$work" -cf - "$name" | gzip -n -9 >"$archive"

# The newest glibc symbol version each binary needs: the oldest glibc it runs on.
glibc_floor() {
  objdump -T "$1" | grep -o 'GLIBC_[0-9][0-9.]*' | sort -u -V | tail -n 1
}
echo "== glibc symbol versions needed"
highest=
for binary in MavixGraviq.so mavix-graviq.lv2/mavix-graviq.so mavix-graviq.lv2/mavix-graviq-ui.so graviq mavix-graviq; do
  needed=$(glibc_floor "$top/$binary")
  printf '  %-36s %s\n' "$binary" "$needed"
  highest=$(printf '%s\n%s\n' "$highest" "$needed" | sed '/^$/d' | sort -V | tail -n 1)
done
printf '  %-36s %s\n' "all binaries" "$highest"
echo "== Wrote $archive"
