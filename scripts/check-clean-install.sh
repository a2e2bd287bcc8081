#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check-clean-install.sh DEB_DIR: installs the three Debian packages in DEB_DIR
# into a fresh minimal Debian 12 tree (debootstrap, chroot), uses them as a
# user would, purges them and checks that nothing of theirs is left.
#
# The fresh tree is made once and kept as a tarball in the cache folder
# (MAVIX_CLEAN_INSTALL_CACHE, ${XDG_CACHE_HOME:-$HOME/.cache}/mavix-graviq/bookworm-minbase
# by default); every run unpacks it into a folder of its own there and removes
# that folder at the end, so a run starts clean and the base is downloaded
# once. Nothing is mounted. Skips (exit 0) when not run as root, without
# debootstrap, or when the mirror cannot be reached. MAVIX_DEBIAN_MIRROR
# overrides the mirror, taken from this machine's apt sources otherwise.
set -euo pipefail

if (($# != 1)); then
  echo "usage: $0 DEB_DIR" >&2
  exit 2
fi
deb_dir=$(cd "$1" && pwd)
packages=(graviq mavix-graviq-vst mavix-graviq-lv2 mavix-graviq-standalone)
debs=()
for p in "${packages[@]}"; do
  found=("$deb_dir/${p}"_*.deb)
  [[ -f "${found[0]}" ]] || { echo "$0: no ${p}_*.deb in $deb_dir" >&2; exit 2; }
  debs+=("${found[0]}")
done

skip() { echo "clean-install test skipped: $*"; exit 0; }
[[ $(id -u) -eq 0 ]] || skip "not run as root (debootstrap and chroot need root)"
command -v debootstrap >/dev/null || skip "debootstrap is not installed"

suite=bookworm
started=$SECONDS

# The mirror this machine's apt uses for the suite: deb822 sources first, then
# the one-line format.
apt_mirror() {
  local file
  for file in /etc/apt/sources.list.d/*.sources; do
    [[ -f "$file" ]] || continue
    awk -v suite="$suite" '
      function stanza_end() { if (uri != "" && (" " suites " ") ~ (" " suite " ")) { print uri; found = 1; exit } uri = ""; suites = "" }
      /^[[:space:]]*$/ { stanza_end(); next }
      /^URIs:/ { uri = $2 }
      /^Suites:/ { $1 = ""; suites = $0 }
      END { if (!found) stanza_end() }' "$file" | head -n 1
  done
  if [[ -f /etc/apt/sources.list ]]; then
    awk -v suite="$suite" '$1 == "deb" { sub(/^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?/, ""); if ($2 == suite) { print $1; exit } }' /etc/apt/sources.list
  fi
}
mirror=${MAVIX_DEBIAN_MIRROR:-$(apt_mirror | head -n 1)}
mirror=${mirror:-http://deb.debian.org/debian}

cache=${MAVIX_CLEAN_INSTALL_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/mavix-graviq/$suite-minbase}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
# One run at a time per cache: the base tarball and the saved apt files are shared.
exec 9>"$cache/.lock"
flock 9

base=$cache/base.tar
tree=""
cleanup() {
  # Nothing is mounted inside the tree; should something be, leave the tree
  # rather than delete through a mount.
  if [[ -n "$tree" && -d "$tree" ]]; then
    if findmnt -rn -o TARGET | grep -q -F "$tree"; then
      echo "clean-install test: $tree has mounts inside; not removing it" >&2
    else
      rm -rf "$tree"
    fi
  fi
}
trap cleanup EXIT

mirror_reachable() {
  local probe=$cache/Release.probe status=0
  timeout 30 /usr/lib/apt/apt-helper download-file "$mirror/dists/$suite/Release" "$probe" >/dev/null 2>&1 || status=1
  rm -f "$probe"
  return $status
}

if [[ ! -f "$base" ]]; then
  mirror_reachable || skip "debootstrap cannot reach the Debian mirror $mirror"
  tree=$(mktemp -d "$cache/debootstrap.XXXXXX")
  chmod 755 "$tree"
  echo "debootstrap --variant=minbase $suite from $mirror (once; kept in $base)"
  if ! debootstrap --variant=minbase "$suite" "$tree" "$mirror" >"$cache/debootstrap.log" 2>&1; then
    tail -n 20 "$cache/debootstrap.log" >&2
    if grep -q -E "Failed getting release file|Couldn't download|Temporary failure resolving|Could not resolve" "$cache/debootstrap.log"; then
      skip "debootstrap could not reach the Debian mirror $mirror"
    fi
    echo "clean-install test: debootstrap failed (log: $cache/debootstrap.log)" >&2
    exit 1
  fi
  tar -C "$tree" --numeric-owner -cf "$base.part" .
  mv "$base.part" "$base"
  rm -rf "$tree"
  tree=""
fi

tree=$(mktemp -d "$cache/run.XXXXXX")
chmod 755 "$tree"   # the root of the tree: apt's _apt user and the like pass through it
tar -C "$tree" --numeric-owner -xpf "$base"
cp -L /etc/resolv.conf "$tree/etc/resolv.conf"
# apt's indexes and downloaded packages from the last run: apt-get update then
# fetches only what changed, and no package is downloaded twice.
for kept in lists archives; do
  if [[ -d "$cache/apt-$kept" ]]; then
    target=$tree/var/$([[ $kept == lists ]] && echo lib || echo cache)/apt/$kept
    cp -a "$cache/apt-$kept/." "$target/"
  fi
done

test_dir=/root/mavix-graviq-test
mkdir -p "$tree$test_dir"
chmod 755 "$tree/root" "$tree$test_dir"
cp "${debs[@]}" "$tree$test_dir/"
chmod 644 "$tree$test_dir"/*.deb

# What the packages own, as paths inside the tree.
owned_files=$tree$test_dir/owned-files
owned_dirs=$tree$test_dir/owned-dirs
for deb in "${debs[@]}"; do
  dpkg-deb --fsys-tarfile "$deb" | tar -tf - | sed -e 's|^\./|/|' -e 's|^\([^/]\)|/\1|'
done | sort -u >"$tree$test_dir/owned"
grep -v '/$' "$tree$test_dir/owned" >"$owned_files" || true
grep '/$' "$tree$test_dir/owned" | sed 's|/$||' | grep -v '^$' >"$owned_dirs" || true

in_tree() {
  chroot "$tree" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive TMPDIR=/tmp /bin/bash -euo pipefail -c "$1"
}
fail() { echo "clean-install test FAILED: $*" >&2; exit 1; }

echo "--- apt-get update, install ${packages[*]}"
if ! in_tree "apt-get update -qq"; then
  mirror_reachable || skip "apt in the fresh tree cannot reach the Debian mirror $mirror"
  fail "apt-get update"
fi
in_tree "cd $test_dir && apt-get install -y -q ./graviq_*.deb ./mavix-graviq-vst_*.deb ./mavix-graviq-lv2_*.deb ./mavix-graviq-standalone_*.deb" >"$cache/install.log" 2>&1 ||
  { tail -n 30 "$cache/install.log" >&2; fail "installing the packages"; }
# The test's own tools, not dependencies of ours.
in_tree "apt-get install -y -q --no-install-recommends lilv-utils sox man-db" >>"$cache/install.log" 2>&1 ||
  { tail -n 30 "$cache/install.log" >&2; fail "installing lilv-utils, sox and man-db"; }
# Keep apt's files for the next run before anything else can fail.
rm -rf "$cache/apt-lists" "$cache/apt-archives"
mkdir -p "$cache/apt-lists" "$cache/apt-archives"
cp -a "$tree/var/lib/apt/lists/." "$cache/apt-lists/"
find "$tree/var/cache/apt/archives" -maxdepth 1 -name '*.deb' -exec cp -a {} "$cache/apt-archives/" \;
rm -f "$cache/apt-lists/lock" "$cache/apt-archives/lock"

echo "--- graviq --version"
version=$(in_tree "graviq --version") || fail "graviq --version"
echo "$version"
grep -q -F /usr/lib/vst/MavixGraviq.so <<<"$version" || fail "graviq --version names no plug-in in /usr/lib/vst"

echo "--- graviq demo"
in_tree "cd $test_dir && graviq demo demo" || fail "graviq demo"
for f in input.wav output.wav setting.txp response.png response.svg; do
  [[ -s "$tree$test_dir/demo/$f" ]] || fail "graviq demo wrote no $f"
done

echo "--- lv2ls, lv2apply"
in_tree "lv2ls" | grep -x -F urn:orvane:mavix-graviq:Mg7x >/dev/null || fail "lv2ls does not list urn:orvane:mavix-graviq:Mg7x"
in_tree "cd $test_dir && sox demo/input.wav short.wav trim 0 1 &&
  lv2apply -i short.wav -o lv2.wav -c scale 1 -c band_63hz 4 urn:orvane:mavix-graviq:Mg7x" || fail "lv2apply"
frames_in=$(in_tree "soxi -s $test_dir/short.wav")
frames_out=$(in_tree "soxi -s $test_dir/lv2.wav")
[[ "$frames_in" == "$frames_out" ]] || fail "lv2apply wrote $frames_out frames for $frames_in"
in_tree "sox $test_dir/lv2.wav -n stat 2>&1" | awk '/^RMS +amplitude/ { exit !($3 > 0) }' || fail "lv2apply wrote silence"
echo "lv2apply: $frames_out frames"

echo "--- mavix-graviq"
in_tree "mavix-graviq --version" | grep -q '^mavix-graviq ' || fail "mavix-graviq --version"
# No server runs in the tree: the program says how to start one and exits with 1.
status=0
said=$(in_tree "mavix-graviq --no-gui 2>&1") || status=$?
((status == 1)) || fail "mavix-graviq without a server exited with $status"
grep -q -F "pw-jack" <<<"$said" || fail "mavix-graviq without a server does not mention pw-jack: $said"
for f in /usr/share/man/man1/mavix-graviq.1.gz /usr/share/applications/mavix-graviq.desktop \
  /usr/share/icons/hicolor/scalable/apps/mavix-graviq.svg; do
  [[ -s "$tree$f" ]] || fail "mavix-graviq-standalone installs no $f"
done

echo "--- manual page and completion"
listed=$(in_tree "dpkg -L graviq")
for f in /usr/share/man/man1/graviq.1.gz /usr/share/bash-completion/completions/graviq; do
  grep -q -x -F "$f" <<<"$listed" || fail "graviq does not install $f"
  [[ -s "$tree$f" ]] || fail "$f is empty"
done
in_tree "MANWIDTH=80 man -l /usr/share/man/man1/graviq.1.gz 2>&1" | grep graviq >/dev/null || fail "man -l shows no graviq page"

echo "--- apt-get purge"
in_tree "apt-get purge -y -q ${packages[*]}" >>"$cache/install.log" 2>&1 ||
  { tail -n 30 "$cache/install.log" >&2; fail "purging the packages"; }
left=()
while IFS= read -r f; do
  [[ -e "$tree$f" || -L "$tree$f" ]] && left+=("$f")
done <"$owned_files"
# A folder of ours may stay only when another package owns it too.
while IFS= read -r d; do
  if [[ -d "$tree$d" ]] && ! in_tree "dpkg-query -S '$d' >/dev/null 2>&1"; then
    left+=("$d/")
  fi
done <"$owned_dirs"
while IFS= read -r f; do
  left+=("${f#"$tree"}")
done < <(find "$tree" -path "$tree$test_dir" -prune -o -iname '*graviq*' -print)
if ((${#left[@]})); then
  printf '  %s\n' "${left[@]}" | sort -u >&2
  fail "left behind after the purge (above)"
fi

echo "clean-install test passed in $((SECONDS - started)) s"
