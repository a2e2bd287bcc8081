#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# manual_groff_check.sh PAGE: the manual page renders as man(1) renders it
# without a single warning from groff.
set -euo pipefail
page=$1
if ! command -v groff >/dev/null; then
  echo "SKIP: groff is missing (Debian package groff-base; scripts/setup.sh installs it)"
  exit 77
fi
warnings=$(groff -ww -man -Tutf8 -z "$page" 2>&1)
if [[ $warnings ]]; then
  echo "FAIL: groff warns on $page:"
  echo "$warnings"
  exit 1
fi
echo "groff renders $page without a warning"
