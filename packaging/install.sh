#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs Mavix Graviq from the portable archive this script comes with, and
# removes it again (--uninstall). What it installs, and every folder it had to
# create, goes into a manifest, so that removing takes exactly that away.
if [ -z "${BASH_VERSION:-}" ]; then exec bash "$0" "$@"; fi
set -eu

usage() {
  cat <<'USAGE'
Usage: install.sh [--prefix DIR] [--uninstall]

Installs the VST 2.4 module, the LV2 bundle, graviq, its manual page and its
bash completion, and mavix-graviq (the JACK program), its manual page, its
desktop entry and its icon.

  (no option)     for you: ~/.vst, ~/.lv2, ~/.local/bin, and the manual page
                  and completion under ~/.local/share; run as root, for every
                  user under /usr/local as with --prefix /usr/local
  --prefix DIR    into DIR/lib/vst, DIR/lib/lv2, DIR/bin, DIR/share/man/man1,
                  DIR/share/bash-completion/completions, DIR/share/applications
                  and DIR/share/icons
  --uninstall     removes what an earlier run installed into the same place
                  (give the same --prefix), and the folders it created that
                  are empty now
  --help          shows this text

The list of what was installed is kept in ~/.local/share/mavix-graviq/installed,
or DIR/share/mavix-graviq/installed with a prefix.
USAGE
}

fail() {
  printf 'install.sh: %s\n' "$*" >&2
  exit 1
}

prefix=
uninstall=false
while [ $# -gt 0 ]; do
  case $1 in
    --prefix)
      [ $# -ge 2 ] && [ -n "$2" ] || fail "--prefix needs a folder (see --help)"
      prefix=$2
      shift 2
      ;;
    --prefix=*)
      prefix=${1#--prefix=}
      [ -n "$prefix" ] || fail "--prefix needs a folder (see --help)"
      shift
      ;;
    --uninstall) uninstall=true; shift ;;
    -h | --help) usage; exit 0 ;;
    *) printf 'install.sh: unknown option: %s\n' "$1" >&2; usage >&2; exit 2 ;;
  esac
done

if [ -z "$prefix" ] && [ "$(id -u)" -eq 0 ]; then
  prefix=/usr/local
fi
if [ -n "$prefix" ]; then
  case $prefix in
    /*) ;;
    *) prefix=$PWD/$prefix ;;
  esac
  prefix=${prefix%/}
  vst_dir=$prefix/lib/vst
  lv2_dir=$prefix/lib/lv2
  bin_dir=$prefix/bin
  share_dir=$prefix/share
else
  [ -n "${HOME:-}" ] || fail "HOME is not set; give --prefix DIR"
  vst_dir=$HOME/.vst
  lv2_dir=$HOME/.lv2
  bin_dir=$HOME/.local/bin
  share_dir=$HOME/.local/share
fi
man_dir=$share_dir/man/man1
completion_dir=$share_dir/bash-completion/completions
applications_dir=$share_dir/applications
icon_dir=$share_dir/icons/hicolor/scalable/apps
manifest_dir=$share_dir/mavix-graviq
manifest=$manifest_dir/installed

case "$vst_dir$lv2_dir$share_dir" in
  *"
"*) fail "folder names with a line break are not supported" ;;
esac

# The manifest: one entry a line, "f PATH" for a file, "d PATH" for a folder
# this script created, in the order they were made.
uninstall_recorded() {
  [ -f "$manifest" ] || return 1
  local kind path
  local -a folders=()
  while IFS= read -r line; do
    kind=${line%% *}
    path=${line#* }
    case $kind in
      f) if [ -f "$path" ] || [ -L "$path" ]; then rm -f -- "$path"; fi ;;
      d) folders+=("$path") ;;
    esac
  done <"$manifest"
  rm -f -- "$manifest"
  local i
  for ((i = ${#folders[@]} - 1; i >= 0; i--)); do
    if [ -d "${folders[i]}" ]; then rmdir -- "${folders[i]}" 2>/dev/null || true; fi
  done
  return 0
}

if $uninstall; then
  uninstall_recorded || fail "nothing to uninstall: no list of installed files at $manifest"
  echo "Removed Mavix Graviq from ${prefix:-your home folder}."
  exit 0
fi

here=$(cd -- "$(dirname -- "$0")" && pwd)
for part in MavixGraviq.so mavix-graviq.lv2/manifest.ttl graviq graviq.1 graviq.bash-completion \
  mavix-graviq mavix-graviq.1 mavix-graviq.desktop mavix-graviq.svg; do
  [ -e "$here/$part" ] || fail "$here/$part is missing; run install.sh from the unpacked archive"
done

if [ -f "$manifest" ]; then
  echo "Replacing the earlier installation listed in $manifest."
  uninstall_recorded
fi

entries=()
write_manifest() {
  [ ${#entries[@]} -gt 0 ] || return 0
  if [ -d "$manifest_dir" ]; then
    printf '%s\n' "${entries[@]}" >"$manifest"
  fi
}
# Whatever happens, what was put in place stays listed, so --uninstall can take it away.
trap write_manifest EXIT

make_folder() {
  [ -d "$1" ] && return 0
  make_folder "$(dirname -- "$1")"
  mkdir -- "$1"
  entries+=("d $1")
}

put() {  # put MODE SOURCE TARGET_FOLDER [NAME]
  local target=$3/${4:-$(basename -- "$2")}
  make_folder "$3"
  install -m "$1" -- "$2" "$target"
  entries+=("f $target")
}

make_folder "$manifest_dir"
put 755 "$here/MavixGraviq.so" "$vst_dir"
for file in "$here"/mavix-graviq.lv2/*; do
  case $file in
    *.so) put 755 "$file" "$lv2_dir/mavix-graviq.lv2" ;;
    *) put 644 "$file" "$lv2_dir/mavix-graviq.lv2" ;;
  esac
done
put 755 "$here/graviq" "$bin_dir"
put 644 "$here/graviq.1" "$man_dir"
put 644 "$here/graviq.bash-completion" "$completion_dir" graviq
put 755 "$here/mavix-graviq" "$bin_dir"
put 644 "$here/mavix-graviq.1" "$man_dir"
put 644 "$here/mavix-graviq.desktop" "$applications_dir"
put 644 "$here/mavix-graviq.svg" "$icon_dir"
write_manifest
trap - EXIT

cat <<DONE
Installed Mavix Graviq:
  VST 2.4 module  $vst_dir/MavixGraviq.so
  LV2 bundle      $lv2_dir/mavix-graviq.lv2
  graviq          $bin_dir/graviq
  manual page     $man_dir/graviq.1
  completion      $completion_dir/graviq
  JACK program    $bin_dir/mavix-graviq
  its manual page $man_dir/mavix-graviq.1
  desktop entry   $applications_dir/mavix-graviq.desktop
Remove it with: $0${prefix:+ --prefix '$prefix'} --uninstall
DONE
case ":${PATH:-}:" in
  *":$bin_dir:"*) ;;
  *) echo "Note: $bin_dir is not on your PATH; add it to run graviq by name." ;;
esac
if [ -n "$prefix" ] && [ "$prefix" != /usr/local ] && [ "$prefix" != /usr ]; then
  echo "Note: hosts look for VST plug-ins in VST_PATH and for LV2 bundles in LV2_PATH; add $vst_dir and $lv2_dir there."
fi
