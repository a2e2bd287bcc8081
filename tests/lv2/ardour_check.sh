#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# ardour_check.sh BUNDLE [GRAVIQ]: Ardour's headless Lua session inserts the
# plug-in on a track fed by a 1 kHz tone locked to the timeline and sets the
# 1000 Hz band to +4 dB, a value off the patch's three-decimal grid; the live
# session is bounced, saved, reopened and bounced again: identical audio, at
# the level the band gives. With GRAVIQ, the reopened session then applies an
# LV2 preset that graviq state wrote, Scale is moved, and every band keeps the
# preset's value, in the ports and in the sound.
set -euo pipefail
bundle=$(realpath "$1")
graviq=${2:-}
here=$(dirname "$(realpath "$0")")
uri="urn:orvane:mavix-graviq:Mg7x"
for program in ardour7-lua python3; do
  if ! command -v "$program" >/dev/null; then
    echo "SKIP: $program is missing (Debian package ardour; scripts/setup.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Ardour keeps its configuration in the home folder: a private one.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache TMPDIR=$work
export LV2_PATH=$(dirname "$bundle")
mkdir -p "$XDG_CONFIG_HOME/ardour7/scripts" "$XDG_CONFIG_HOME/ardour7/export"
cp "$here/ardour_tone.lua" "$XDG_CONFIG_HOME/ardour7/scripts/"
# The bounces: Ardour's own 32-bit float WAV format, nothing added or trimmed.
cat >"$XDG_CONFIG_HOME/ardour7/export/mavix-float.preset" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="6a1d0c7e-5b1f-4c8e-9a51-2f3d0e4b7c11" name="Mavix float">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
  <ExportFilename>
    <Folder relative="1" path="export"/>
    <Field name="label" enabled="1"/>
  </ExportFilename>
</ExportPreset>
XML
session=$work/session
if [[ -n $graviq ]]; then
  # Bands at (b % 5 - 2) * 1.5 dB on the wide Scale, those from 630 Hz to
  # 1600 Hz at 0 dB but 1000 Hz at -6 dB (ardour_session.lua checks the same).
  mapfile -t settings < <(python3 -c '
print("-s\nScale=+/-12 dB")
for b in range(32):
    print("-s\n%d=%s" % (b, -6 if b == 18 else 0 if 16 <= b <= 20 else (b % 5 - 2) * 1.5))')
  mkdir -p "$work/presets"
  (cd "$work/presets" && "$graviq" state "Mavix check.lv2" -q "${settings[@]}")
  export LV2_PATH=$LV2_PATH:$work/presets
fi

# Debian's Ardour 7.3 programs now and then die on their own (on a loaded
# machine a run may end without a word): each step is tried up to three
# times, and only the comparison of the audio below decides about the plug-in.
# lua MODE FOLDER [PRESET_FOLDER]: the folders the step bounces into.
lua() {
  local mode=$1 attempt
  shift
  local args=("$mode" "$session" "$uri" "$1")
  [[ $# -lt 2 ]] || args+=("Mavix check" "$2")
  for attempt in 1 2 3; do
    [[ $mode != create ]] || rm -rf "$session"
    rm -rf "$@" && mkdir -p "$@"
    timeout 180 ardour7-lua "$here/ardour_session.lua" "${args[@]}" >"$work/$mode.log" 2>&1 || true
    grep -q "^ok: $mode" "$work/$mode.log" && return 0
  done
  cat "$work/$mode.log"; echo "FAIL: the Lua session could not $mode"; exit 1
}
lua create "$work/live"
grep -q "unique-id=\"$uri\"" "$session/session.ardour" || { echo "FAIL: the plug-in is not in the session"; exit 1; }
if [[ -n $graviq ]]; then lua reopen "$work/reopened" "$work/preset"; else lua reopen "$work/reopened"; fi

# The bounces may start the timeline a few frames apart; from its first
# sound on, the audio must be the same bit for bit, at the level the band
# gives: -18 dB raised by 4 dB is a peak near 0.1995 (0.126 without the band,
# 0.1991 at the patch's three decimals). The preset's -6 dB gives 0.063.
python3 - "$work" ${graviq:+"$work/preset"} <<'PY'
import glob, struct, sys

def sound(folder):
    paths = glob.glob(folder + "/*.wav")
    if len(paths) != 1:
        sys.exit("FAIL: no single bounce in " + folder)
    data = open(paths[0], "rb").read()
    at = data.index(b"data") + 8
    samples = struct.unpack("<%df" % ((len(data) - at) // 4), data[at:])
    first = next(i for i, x in enumerate(samples) if x != 0.0)
    return samples[first:]

def peak(samples):
    return max(abs(x) for x in samples[len(samples) // 2:])

live, reopened = sound(sys.argv[1] + "/live"), sound(sys.argv[1] + "/reopened")
n = min(len(live), len(reopened)) - 4800
if n < 48000 or live[:n] != reopened[:n]:
    sys.exit("FAIL: the reopened session sounds different from the live one")
print("band +4 dB: peak %.5f over %d samples" % (peak(reopened[:n]), n))
if not 0.19 < peak(reopened[:n]) < 0.21:
    sys.exit("FAIL: the band did not act")
if len(sys.argv) > 2:
    level = peak(sound(sys.argv[2]))
    print("preset, Scale moved: peak %.5f" % level)
    if not 0.055 < level < 0.072:
        sys.exit("FAIL: after Scale moved the preset's bands do not sound")
PY
echo "Ardour bounced the live session, saved, reopened and bounced the same audio"
[[ -z $graviq ]] || echo "Ardour applied graviq's preset; after Scale moved every band held"
