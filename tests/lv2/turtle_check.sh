#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# turtle_check.sh BUNDLE [GRAVIQ]: the bundle's Turtle validates against the
# LV2 schemas, and lv2info lists the plug-in with every port and its
# properties and no required feature. With GRAVIQ, an LV2 preset that graviq
# state writes validates too, and lv2info lists it among the plug-in's presets.
set -euo pipefail
bundle=$(realpath "$1")
graviq=${2:-}
uri="urn:orvane:mavix-graviq:Mg7x"
for program in sord_validate:sordi lv2info:lilv-utils; do
  if ! command -v "${program%%:*}" >/dev/null; then
    echo "SKIP: ${program%%:*} is missing (Debian package ${program#*:}; scripts/setup.sh installs it)"
    exit 77
  fi
done
schemas=$(find /usr/lib/lv2 -name '*.ttl' 2>/dev/null | sort)
if [[ -z "$schemas" ]]; then
  echo "SKIP: the LV2 schemas are missing (Debian package lv2-dev)"
  exit 77
fi
lv2_path=$(dirname "$bundle")
presets=()
if [[ -n $graviq ]]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  (cd "$work" && "$graviq" state "Turtle check.lv2" -q -s "Scale=+/-12 dB" -s "1000 Hz=-4" -s "Oversamp=OS x4")
  presets=("$work/Turtle check.lv2"/*.ttl)
  lv2_path=$work:$lv2_path
fi
# shellcheck disable=SC2086
sord_validate $schemas "$bundle"/manifest.ttl "$bundle"/mavix-graviq.ttl "${presets[@]}"

info=$(LV2_PATH=$lv2_path lv2info "$uri")
fail() { echo "FAIL: $*"; echo "$info"; exit 1; }
expect() { grep -qF -- "$1" <<<"$info" || fail "lv2info does not show: $1"; }

expect "Name:              Mavix Graviq"
grep -q "Required Features" <<<"$info" && fail "a feature is required; minimal hosts such as lv2apply offer none"
expect "http://lv2plug.in/ns/ext/urid#map"
expect "Extension Data:    http://lv2plug.in/ns/ext/state#interface"
expect "Class:  http://lv2plug.in/ns/extensions/ui#X11UI"
[[ $(grep -c '^	Port [0-9]*:' <<<"$info") == 45 ]] || fail "not 45 ports"
# The ports one by one: index, symbol, then what must follow in its entry.
port() {
  local index=$1 symbol=$2; shift 2
  local entry
  entry=$(awk -v p="	Port $index:" '$0 == p {on = 1; next} /^	Port [0-9]+:/ {on = 0} on' <<<"$info")
  grep -qF "Symbol:      $symbol" <<<"$entry" || fail "port $index is not $symbol"
  for want in "$@"; do grep -qF -- "$want" <<<"$entry" || fail "port $index ($symbol) lacks: $want"; done
}
port 0 in_left "lv2core#AudioPort" "lv2core#InputPort"
port 3 out_right "lv2core#AudioPort" "lv2core#OutputPort"
port 4 band_15hz "Name:        15 Hz" "Minimum:     -12.000000" "Maximum:     12.000000" "Default:     0.000000"
port 7 band_31_5hz "Name:        31.5 Hz"
port 35 band_20000hz "Name:        20000 Hz"
port 36 input_gain "Maximum:     2.000000" "Default:     1.000000"
port 37 scale "lv2core#toggled" '0.0 = "+/-6 dB"' '1.0 = "+/-12 dB"'
port 38 low_cut "lv2core#toggled"
port 39 high_quality "lv2core#toggled"
port 40 oversampling "lv2core#enumeration" "lv2core#integer" '0.0 = "OS x1"' '3.0 = "OS x8"' "Maximum:     3.000000"
port 41 enabled "Designation: http://lv2plug.in/ns/lv2core#enabled" "lv2core#toggled" "Default:     1.000000"
port 42 overload "lv2core#OutputPort" "lv2core#ControlPort" "lv2core#toggled"
port 43 analyser_request "atom#AtomPort" "lv2core#InputPort" "lv2core#connectionOptional"
port 44 analyser_frames "atom#AtomPort" "lv2core#OutputPort" "lv2core#connectionOptional"
if [[ -n $graviq ]]; then
  presets_listed=$(awk '/^\tPresets:/ {on = 1; next} /^\t[A-Z]/ {on = 0} on' <<<"$info")
  grep -qF "Turtle check" <<<"$presets_listed" || fail "lv2info does not list the preset graviq wrote"
  echo "graviq's LV2 preset validates and lv2info lists it"
fi
echo "the Turtle validates and lv2info lists all 45 ports"
