#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the project needs to build, test and run.
# Quick when everything is there: apt is only touched for what is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang pkg-config git binutils
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libclang-rt-14-dev
  libcurl4-openssl-dev libicu-dev libcpp-httplib-dev
  libsndfile1-dev libfftw3-dev libcairo2-dev
  libx11-dev libxtst-dev xvfb xauth
  python3 python3-scipy python3-numpy
  lv2-dev liblilv-dev lilv-utils sordi jalv jackd2 ardour
  libjack-jackd2-dev liblo-dev
  sox ffmpeg
  groff-base bash-completion git
  debhelper dpkg-dev lintian debootstrap
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [[ $(id -u) -eq 0 ]] || SUDO=sudo
  $SUDO apt-get update -qq
  # jackd2 asks whether to allow realtime priority; the tests run it without.
  echo "jackd2 jackd/tweak_rt_limits boolean false" | $SUDO debconf-set-selections
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
