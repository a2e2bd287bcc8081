#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# manual_check.sh PAGE PROGRAM: mavix-graviq's manual page has an entry (a
# tagged paragraph) for every option its help lists and none for an option it
# does not have; the page is configured (no @VARIABLE@ left) and renders
# without a warning from groff.
set -euo pipefail
page=$1 program=$2
failed=0
if grep -qE '@[A-Z_]+@' "$page"; then
  echo "FAIL: $page still holds $(grep -oE '@[A-Z_]+@' "$page" | head -1)"
  failed=1
fi
_plain() { sed -E 's/\\-/-/g; s/\\f[BIRP]//g; s/\\[%&]//g; s/"//g'; }
tags=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$page" | awk '/^\.TP/ { tag = 1; next } tag { print; tag = 0 }' | _plain)
options=$("$program" --help | grep -oE '(^|[ ,])--?[a-z][a-z-]*' | sed -E 's/^[ ,]*//' | sort -u)
page_options=$(grep -oE '(^|[ ,])--?[a-z][a-z-]*' <<<"$tags" | sed -E 's/^[ ,]*//' | sort -u)
for option in $options; do
  grep -qxF -- "$option" <<<"$page_options" || { echo "FAIL: no entry for $option"; failed=1; }
done
for option in $page_options; do
  grep -qxF -- "$option" <<<"$options" || { echo "FAIL: an entry for $option, which the program does not have"; failed=1; }
done
if command -v groff >/dev/null; then
  warnings=$(groff -ww -man -Tutf8 -z "$page" 2>&1)
  [[ -z $warnings ]] || { echo "FAIL: groff warns on $page:"; echo "$warnings"; failed=1; }
else
  echo "groff is missing (Debian package groff-base): the page is not rendered"
fi
((failed == 0)) && echo "the manual page lists the options of $program --help: $(tr '\n' ' ' <<<"$options")"
exit "$failed"
