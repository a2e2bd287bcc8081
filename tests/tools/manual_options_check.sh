#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# manual_options_check.sh PAGE GRAVIQ: the manual page cannot drift from
# graviq's help, which its command table writes. Every command of "graviq
# --help" has an entry under COMMANDS, and every option named in it or in a
# command's help (each -x and --long form) has an entry of its own (a tagged
# paragraph), not only a mention in an example. The other way round, the
# page has no entry for a command or an option graviq does not have, and an
# option under a heading that names commands ("render options") is an
# option of one of them. The page is configured: no @VARIABLE@ left.
set -euo pipefail
page=$1 graviq=$2
source "$(dirname "$0")/help_options.sh"
failed=0

if grep -qE '@[A-Z_]+@' "$page"; then
  echo "FAIL: $page still holds $(grep -oE '@[A-Z_]+@' "$page" | head -1)"
  failed=1
fi

help=$("$graviq" --help)
commands=$(help_commands <<<"$help")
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

# Each command's own options, and those of every command.
declare -A own_options
for command in $commands; do
  own_options[$command]=" $("$graviq" "$command" --help | help_options | cut -d' ' -f1 | paste -sd' ') "
done
general_options=" $(help_options <<<"$help" | cut -d' ' -f1 | paste -sd' ') "
while read -r command; do
  grep -qxF "$command" <<<"$commands" || { echo "FAIL: the page has an entry for the command $command, which graviq does not have"; failed=1; }
done < <(sed -E 's/^\.B[IR]* +"?([a-z]+).*/\1/' <<<"$command_tags")
# "heading<TAB>tag" for each tagged paragraph under OPTIONS.
option_tags=$(sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$page" |
  awk '/^\.SS/ { sub(/^\.SS +/, ""); heading = $0; next } /^\.T[PQ]/ { tag = 1; next } tag { print heading "\t" $0; tag = 0 }' | _plain)
while IFS=$'\t' read -r heading tag; do
  allowed='' named=''
  for command in $commands; do
    [[ " $heading " == *" $command "* ]] && allowed+=${own_options[$command]} named+=" $command"
  done
  [[ $named ]] || allowed=$general_options named=' graviq'
  for option in $(grep -oE '(^| )--?[a-zA-Z][a-zA-Z0-9-]*' <<<"$tag"); do
    [[ $allowed == *" $option "* ]] ||
      { echo "FAIL: the page's entry for $option (under \"$heading\") is not an option of${named}"; failed=1; }
  done
done <<<"$option_tags"
((failed)) || echo "the page has an entry for each of, and for nothing but:" "${commands//$'\n'/ }" "${options//$'\n'/ }"
exit $failed
