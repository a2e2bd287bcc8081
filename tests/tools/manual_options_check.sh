#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# manual_options_check.sh PAGE GRAVIQ: the manual page cannot drift from
# graviq's help. Every command of "graviq --help" has an entry under
# COMMANDS, and every option named in it or in a command's help (each -x and
# --long form) has an entry of its own (a tagged paragraph), not only a
# mention in an example. The page is configured: no @VARIABLE@ left.
set -euo pipefail
page=$1 graviq=$2
failed=0

if grep -qE '@[A-Z_]+@' "$page"; then
  echo "FAIL: $page still holds $(grep -oE '@[A-Z_]+@' "$page" | head -1)"
  failed=1
fi

help=$("$graviq" --help)
commands=$(sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z]*\) .*/\1/p' <<<"$help")
all_help=$help
for command in $commands; do all_help+=$'\n'$("$graviq" "$command" --help); done
options=$(grep -oE '(^|[][ ,(|"])--?[a-zA-Z][a-zA-Z0-9-]*' <<<"$all_help" | sed -E 's/^[^-]*//' | sort -u)
if (($(wc -w <<<"$commands") < 5 || $(wc -w <<<"$options") < 20)); then
  echo "FAIL: found only these in graviq's help (has its layout changed?):" "${commands//$'\n'/ }" "${options//$'\n'/ }"
  exit 1
fi

# The page's text without roff's escapes for hyphens, fonts and breaks.
_plain() { sed -E 's/\\-/-/g; s/\\f[BIRP]//g; s/\\[%&]//g; s/\\ / /g; s/\\~/ /g; s/"//g'; }
# The tags of the tagged paragraphs: the line after each .TP or .TQ.
tags=$(awk '/^\.T[PQ]/ { tag = 1; next } tag { print; tag = 0 }' "$page" | _plain)
command_tags=$(sed -n '/^\.SH COMMANDS/,/^\.SH /p' "$page" | awk '/^\.TP/ { tag = 1; next } tag { print; tag = 0 }' | _plain)

for command in $commands; do
  grep -qE "^\.B[IR]* +$command( |$)" <<<"$command_tags" || { echo "FAIL: no entry for the command $command"; failed=1; }
done
for option in $options; do
  grep -qE "(^|[^a-zA-Z0-9-])$option([^a-zA-Z0-9-]|$)" <<<"$tags" || { echo "FAIL: no entry for the option $option"; failed=1; }
done
((failed)) || echo "the page has an entry for each of:" "${commands//$'\n'/ }" "${options//$'\n'/ }"
exit $failed
