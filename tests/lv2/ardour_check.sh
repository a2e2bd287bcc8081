#!/usr/bin/env bash
# ardour_check.sh BUNDLE: Ardour's headless Lua session inserts the plug-in on
# a track fed by a 1 kHz tone locked to the timeline and sets the 1000 Hz band to +6 dB; the session
# is exported, saved, reopened and exported again: identical audio, at the
# level the band gives.
set -euo pipefail
bundle=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
uri="urn:orvane:mavix-graviq:Mg7x"
for program in ardour7-lua ardour7-export python3; do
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
mkdir -p "$XDG_CONFIG_HOME/ardour7/scripts"
cp "$here/ardour_tone.lua" "$XDG_CONFIG_HOME/ardour7/scripts/"
session=$work/session

# Debian's Ardour 7.3 programs now and then die on their own (ardour7-export
# aborts as the export starts with "double free or corruption", with or
# without any plug-in in the session; on a loaded machine a run may also end
# without a word): each step is tried up to three times, and only the
# comparison of the audio below decides about the plug-in.
lua() {
  local attempt
  for attempt in 1 2 3; do
    [[ $1 != create ]] || rm -rf "$session"
    timeout 120 ardour7-lua "$here/ardour_session.lua" "$1" "$session" "$uri" >"$work/$1.log" 2>&1 || true
    grep -q "^ok: $1" "$work/$1.log" && return 0
  done
  cat "$work/$1.log"; echo "FAIL: the Lua session could not $1"; exit 1
}
export_to() {
  local attempt status
  for attempt in 1 2 3; do
    status=0
    timeout 120 ardour7-export -b float -o "$work/$1.wav" "$session" session >"$work/$1.log" 2>&1 || status=$?
    ((status == 0)) && return 0
    echo "ardour7-export ended with status $status (attempt $attempt)"
  done
  cat "$work/$1.log"; echo "FAIL: ardour7-export did not export"; exit 1
}
lua create
grep -q "unique-id=\"$uri\"" "$session/session.ardour" || { echo "FAIL: the plug-in is not in the session"; exit 1; }
# The export covers the session range, which a session without regions
# lacks: one second (positions count Ardour's 282240000 ticks per second).
range='<Locations><Location id="9000" name="session" start="a0" end="a282240000"'
range+=' flags="IsSessionRange" locked="0" timestamp="0" cue="0"/></Locations>'
sed -i "s|<Locations/>|$range|" "$session/session.ardour"
grep -q IsSessionRange "$session/session.ardour" || { echo "FAIL: could not give the session a range"; exit 1; }

export_to first
lua reopen
export_to second

# The exports may start the timeline a few frames apart; from its first
# sound on, the audio must be the same bit for bit, at the level the band
# gives: -18 dB raised by 6 dB is a peak near 0.251 (0.126 without the band).
python3 - "$work/first.wav" "$work/second.wav" <<'PY'
import struct, sys

def sound(path):
    data = open(path, "rb").read()
    at = data.index(b"data") + 8
    samples = struct.unpack("<%df" % ((len(data) - at) // 4), data[at:])
    first = next(i for i, x in enumerate(samples) if x != 0.0)
    return samples[first:]

first, second = sound(sys.argv[1]), sound(sys.argv[2])
n = min(len(first), len(second)) - 4800
if n < 48000 or first[:n] != second[:n]:
    sys.exit("FAIL: the reopened session sounds different")
peak = max(abs(x) for x in second[n // 2:n])
print("peak %.4f over %d samples" % (peak, n))
if not 0.23 < peak < 0.27:
    sys.exit("FAIL: the band did not act")
PY
echo "Ardour exported, saved, reopened and exported the same audio"
