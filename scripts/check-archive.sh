#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# check-archive.sh ARCHIVE: unpacks the portable archive into a temporary
# folder and installs it as a user would, into a temporary home and then under
# a prefix (both with blanks in their paths): the installed graviq finds the
# installed module and renders through it, LV2 hosts find the bundle, the
# binaries need only libraries every Linux desktop has and export only their
# entry points, and --uninstall leaves the home and the prefix as they were.
set -euo pipefail
export LC_ALL=C

[[ $# -eq 1 && -f $1 ]] || { echo "usage: $0 ARCHIVE" >&2; exit 2; }
archive=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")

work=$(mktemp -d "${TMPDIR:-/tmp}/mavix-check-archive.XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
failures=0
pass() { echo "ok    $*"; }
fail() { echo "FAIL  $*"; failures=$((failures + 1)); }

# Run as root, install.sh installs for every user; the home install is
# checked as an ordinary user (nobody) instead.
user_run=()
if [[ $(id -u) -eq 0 ]]; then
  command -v setpriv >/dev/null || { echo "check-archive.sh: run as root, it needs setpriv (util-linux) to act as a user" >&2; exit 1; }
  user_run=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
home="$work/home of a user"
clean_env=(env -i "HOME=$home" "PATH=$home/.local/bin:/usr/bin:/bin" "TMPDIR=$home")
as_user() { "${user_run[@]}" "${clean_env[@]}" "$@"; }

mkdir -p "$work/unpacked"
tar -xzf "$archive" -C "$work/unpacked"
mapfile -t tops < <(ls -A "$work/unpacked")
[[ ${#tops[@]} -eq 1 && -d $work/unpacked/${tops[0]} ]] || { echo "check-archive.sh: the archive must hold one folder, not: ${tops[*]}" >&2; exit 1; }
top=$work/unpacked/${tops[0]}
echo "== $(basename "$archive"): ${tops[0]}/"
for part in MavixGraviq.so mavix-graviq.lv2/manifest.ttl mavix-graviq.lv2/mavix-graviq.ttl \
  mavix-graviq.lv2/mavix-graviq.so mavix-graviq.lv2/mavix-graviq-ui.so graviq graviq.1 \
  graviq.bash-completion mavix-graviq mavix-graviq.1 mavix-graviq.desktop mavix-graviq.svg README.md COPYING install.sh; do
  [[ -e $top/$part ]] && pass "holds $part" || fail "holds no $part"
done

echo "== Libraries and exported symbols"
# Everything else is linked in: what a binary needs must be on every desktop.
allowed='^(libc\.so\.6|libm\.so\.6|ld-linux-x86-64\.so\.2|libdl\.so\.2|libpthread\.so\.0|libX11\.so\.6|libcairo\.so\.2)$'
check_needed() {  # check_needed BINARY [EXTRA_ALLOWED_REGEX]
  local needed extra
  needed=$(readelf -d "$top/$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  extra=$(grep -Ev "$allowed" <<<"$needed" | grep -Ev "${2:-^$}" || true)
  [[ -z $extra ]] && pass "$1 needs only $(tr '\n' ' ' <<<"$needed")" || fail "$1 needs $(tr '\n' ' ' <<<"$extra")"
}
check_needed MavixGraviq.so
check_needed mavix-graviq.lv2/mavix-graviq.so
check_needed mavix-graviq.lv2/mavix-graviq-ui.so
# libsndfile brings the codecs; Debian ships no static build of it.
check_needed graviq '^libsndfile\.so\.1$'
# The JACK library is the server's own (PipeWire's under pw-jack): never linked in.
check_needed mavix-graviq '^libjack\.so\.0$'

check_exports() {  # check_exports MODULE SYMBOL...
  local exported expected
  exported=$(nm -D --defined-only "$top/$1" | awk '{print $3}' | sort)
  expected=$(printf '%s\n' "${@:2}" | sort)
  [[ $exported == "$expected" ]] && pass "$1 exports only ${*:2}" || fail "$1 exports $(tr '\n' ' ' <<<"$exported")"
}
check_exports MavixGraviq.so VSTPluginMain main
check_exports mavix-graviq.lv2/mavix-graviq.so lv2_descriptor
check_exports mavix-graviq.lv2/mavix-graviq-ui.so lv2ui_descriptor

echo "== install.sh into a home folder"
listing() { (cd "$1" && find . -printf '%y %m %p -> %l\n' | sort); }
# Things of others that the install and the uninstall must leave alone.
mkdir -p "$home/.local/share/applications" "$home/.vst"
echo "someone else's" >"$home/.vst/Another.so"
echo "export X=1" >"$home/.profile"
[[ ${#user_run[@]} -eq 0 ]] || chown -R 65534:65534 "$home"
before=$(listing "$home")

if "$top/install.sh" --no-such-option >/dev/null 2>&1; then fail "install.sh takes an unknown option"; else pass "install.sh refuses an unknown option"; fi
as_user "$top/install.sh" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install.sh into $home"; }
# Once more, as for an update: the second run replaces the first.
as_user "$top/install.sh" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install.sh a second time"; }
for part in .vst/MavixGraviq.so .lv2/mavix-graviq.lv2/manifest.ttl .lv2/mavix-graviq.lv2/mavix-graviq-ui.so \
  .local/bin/graviq .local/share/man/man1/graviq.1 .local/share/bash-completion/completions/graviq \
  .local/bin/mavix-graviq .local/share/man/man1/mavix-graviq.1 .local/share/applications/mavix-graviq.desktop \
  .local/share/icons/hicolor/scalable/apps/mavix-graviq.svg .local/share/mavix-graviq/installed; do
  [[ -f $home/$part ]] && pass "installed ~/$part" || fail "installed no ~/$part"
done
if as_user mavix-graviq --version 2>&1 | grep -q '^mavix-graviq '; then
  pass "mavix-graviq --version runs from ~/.local/bin"
else
  fail "mavix-graviq --version does not run from ~/.local/bin"
fi

cd "$work"
version_text=$(as_user graviq --version 2>&1) || true
if grep -qF "$home/.vst/MavixGraviq.so" <<<"$version_text"; then
  pass "graviq --version finds the module in ~/.vst"
else
  fail "graviq --version does not find the module in ~/.vst:"; echo "$version_text"
fi
if as_user graviq demo "$home/demo" >"$work/demo.log" 2>&1 &&
  as_user graviq render "$home/demo/input.wav" "$home/demo/rendered.flac" -s "Scale=+/-12 dB" -s "63 Hz=+5" >>"$work/demo.log" 2>&1 &&
  [[ -s $home/demo/rendered.flac ]]; then
  pass "graviq renders through the installed module"
else
  fail "graviq renders through the installed module:"; cat "$work/demo.log"
fi
rm -rf "$home/demo"
if command -v lv2ls >/dev/null; then
  if as_user env LV2_PATH="$home/.lv2" lv2ls | grep -qx 'urn:orvane:mavix-graviq:Mg7x'; then
    pass "lv2ls lists urn:orvane:mavix-graviq:Mg7x from ~/.lv2"
  else
    fail "lv2ls does not list urn:orvane:mavix-graviq:Mg7x from ~/.lv2"
  fi
else
  echo "skip  lv2ls is missing (Debian package lilv-utils): the LV2 bundle is not loaded"
fi

as_user "$top/install.sh" --uninstall >"$work/uninstall.log" 2>&1 || { cat "$work/uninstall.log"; fail "install.sh --uninstall"; }
after=$(listing "$home")
if [[ $before == "$after" ]]; then
  pass "install.sh --uninstall leaves the home folder as it was"
else
  fail "the home folder after --uninstall differs from before the install:"
  diff <(echo "$before") <(echo "$after") || true
fi

echo "== install.sh --prefix"
prefix="$work/a prefix"
mkdir -p "$prefix/share/man"
before=$(listing "$prefix")
"$top/install.sh" --prefix "$prefix" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "install.sh --prefix"; }
for part in lib/vst/MavixGraviq.so lib/lv2/mavix-graviq.lv2/mavix-graviq.so bin/graviq share/man/man1/graviq.1 \
  share/bash-completion/completions/graviq bin/mavix-graviq share/man/man1/mavix-graviq.1 \
  share/applications/mavix-graviq.desktop share/icons/hicolor/scalable/apps/mavix-graviq.svg \
  share/mavix-graviq/installed; do
  [[ -f $prefix/$part ]] && pass "installed PREFIX/$part" || fail "installed no PREFIX/$part"
done
if env -i PATH=/usr/bin:/bin HOME="$work/nowhere" VST_PATH="$prefix/lib/vst" "$prefix/bin/graviq" --version 2>&1 |
  grep -qF "$prefix/lib/vst/MavixGraviq.so"; then
  pass "graviq under the prefix finds the module through VST_PATH"
else
  fail "graviq under the prefix does not find the module through VST_PATH"
fi
"$top/install.sh" --prefix "$prefix" --uninstall >"$work/uninstall.log" 2>&1 || { cat "$work/uninstall.log"; fail "install.sh --prefix --uninstall"; }
after=$(listing "$prefix")
[[ $before == "$after" ]] && pass "install.sh --prefix --uninstall leaves the prefix as it was" ||
  { fail "the prefix after --uninstall differs:"; diff <(echo "$before") <(echo "$after") || true; }

if ((failures)); then
  echo "== $failures check(s) failed"
  exit 1
fi
echo "== The archive installs, works and uninstalls cleanly"
