#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# jalv_check.sh BUNDLE [GRAVIQ]: jalv, a real LV2 host, loads the plug-in
# under a private JACK server on the dummy driver; the test sets ports (with
# GRAVIQ, through an LV2 preset graviq state writes, which jalv applies),
# feeds a metronome through it and reads the overload indicator. The signal
# (amplitude 0.5, 1 kHz) overloads only when the ports took: +12 dB at 1 kHz
# on the wide Scale. Then jalv shows the UI, which gets analyser frames.
set -euo pipefail
bundle=$(realpath "$1")
graviq=${2:-}
uri="urn:orvane:mavix-graviq:Mg7x"
for program in jalv:jalv jalv.gtk3:jalv jackd:jackd2 jack_metro:jackd2 jack_connect:jackd2 jack_wait:jackd2 Xvfb:xvfb; do
  if ! command -v "${program%%:*}" >/dev/null; then
    echo "SKIP: ${program%%:*} is missing (Debian package ${program#*:}; scripts/setup.sh installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
export JACK_DEFAULT_SERVER="mavix-test-$$-$RANDOM" JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
pids=()
cleanup() {
  local pid
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid=${pids[i]}
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
# Should jalv die, writing its commands fails instead of killing the test
# before it cleans up.
trap '' PIPE

jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 512 >"$work/jackd.log" 2>&1 &
pids+=($!)
jack_wait -w -t 10 >/dev/null || { cat "$work/jackd.log"; echo "FAIL: jackd did not start"; exit 1; }

setting=(-c scale=1 -c band_1000hz=12)
if [[ -n $graviq ]]; then
  (cd "$work" && "$graviq" state "jalv check.lv2" -q -s "Scale=+/-12 dB" -s "1000 Hz=+12")
  setting=(-l "$work/jalv check.lv2/jalv_check.ttl")
fi
# jalv reads its commands from a pipe that the test writes when the signal has run.
mkfifo "$work/commands"
# TMPDIR: jalv's own scratch folder goes into ours.
TMPDIR=$work LV2_PATH=$(dirname "$bundle") stdbuf -oL jalv -n mavix -x "${setting[@]}" "$uri" \
  <"$work/commands" >"$work/jalv.log" 2>&1 &
pids+=($!)
exec 3>"$work/commands"
for _ in $(seq 50); do grep -q "^Block length" "$work/jalv.log" && break; sleep 0.2; done
jack_metro -n metro -b 600 -A 0.5 -f 1000 -D 50 >"$work/metro.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do jack_connect metro:600_bpm mavix:in_left 2>/dev/null && break; sleep 0.2; done
sleep 2
echo monitors >&3 || true
for _ in $(seq 50); do grep -q "overload = " "$work/jalv.log" && break; sleep 0.2; done
exec 3>&-
if ! grep -q "overload = 1.000000" "$work/jalv.log"; then
  cat "$work/jalv.log"
  echo "FAIL: jalv did not show the overload the settings cause"
  exit 1
fi
echo "jalv loaded the plug-in, set its ports${graviq:+ from the preset graviq wrote} and processed"

# jalv's GTK front end shows the UI under a private X server and dumps what
# goes between plug-in and UI: the UI's request reaches the plug-in, and the
# analyser's frames come back (they come only while a request holds).
Xvfb -displayfd 4 -nolisten tcp 4>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [[ -s $work/display ]] && break; sleep 0.2; done
[[ -s $work/display ]] || { cat "$work/xvfb.log"; echo "FAIL: Xvfb did not start"; exit 1; }
DISPLAY=:$(cat "$work/display") HOME=$work XDG_CONFIG_HOME=$work/config TMPDIR=$work \
  LV2_PATH=$(dirname "$bundle") jalv.gtk3 -d -s -n mavix-ui -x "$uri" >"$work/jalv-ui.log" 2>&1 </dev/null &
pids+=($!)
for _ in $(seq 100); do grep -q "#AnalyserFrames>" "$work/jalv-ui.log" && break; sleep 0.2; done
if ! grep -q "#AnalyserRequest>" "$work/jalv-ui.log" || ! grep -q "#AnalyserFrames>" "$work/jalv-ui.log"; then
  head -c 20000 "$work/jalv-ui.log"
  echo "FAIL: the UI's request and the analyser's frames did not pass through jalv"
  exit 1
fi
echo "jalv carried the UI's request to the plug-in and the analyser's frames back"
