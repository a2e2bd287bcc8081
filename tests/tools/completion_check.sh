#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# completion_check.sh COMPLETION GRAVIQ: graviq's bash completion, loaded as
# bash-completion loads it into a bash without start-up files, answers a
# table of command lines as readline would ask it: commands, each command's
# options, graviq's own values for --format, --encoding and --dither, the
# plug-in's parameter names (graviq and the plug-in from the build tree),
# and files by what the argument takes. It stays silent where graviq or the
# plug-in is missing. Its lists of commands and options are the ones
# graviq's help (its command table) gives.
set -euo pipefail
completion=$(realpath "$1") graviq=$(realpath "$2")
source "$(dirname "$0")/help_options.sh"
bash_completion=/usr/share/bash-completion/bash_completion
if [[ ! -r $bash_completion ]]; then
  echo "SKIP: $bash_completion is missing (Debian package bash-completion; scripts/setup.sh installs it)"
  exit 77
fi
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
mkdir "$folder/files"
cd "$folder/files"
touch a.wav b.flac c.txt d.txp e.fxp f.png G.WAV
mkdir sub
# A WAV of two silent stereo frames for graviq to name its lists on.
printf 'RIFF\x2c\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x02\x00\x80\xbb\x00\x00\x00\xee\x02\x00\x04\x00\x10\x00data\x08\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00' >sub/two.wav

# The values graviq itself accepts, from the errors that list them.
_listed() { sed -n 's/.*unknown [a-z]* "zzz" (\(.*\))$/\1/p' | tr -d ' ' | tr ',' '\n' | LC_ALL=C sort | paste -sd'|'; }
formats=$({ "$graviq" render sub/two.wav out.zzz --format zzz 2>&1 || true; } | _listed)
encodings=$({ "$graviq" render sub/two.wav out.wav --encoding zzz 2>&1 || true; } | _listed)
[[ $formats == *flac* && $encodings == *pcm16* ]] || { echo "FAIL: graviq did not list its formats and encodings"; exit 1; }

# Each case: what it shows, the expected replies (sorted, joined by "|"), and
# the words as readline splits them, the last one being completed ("=" is a
# word of its own, joined to its neighbours on the line). PATH decides
# whether graviq is there.
cases=$(cat <<EOF
command prefix	render|response	graviq re
any command	demo|fit|match|params|render|response|state	graviq 
render options	--set|--strict|--strip-metadata	graviq render --s
params options	--set|--strict	graviq -q params --s
demo options	--set|--size|--strict	graviq demo --s
response options	--rate	graviq response --r
dither values	none|tpdf	graviq render a.wav o.wav --dither 
format values	$formats	graviq render a.wav o --format 
format prefix	flac	graviq render a.wav o --format fl
format after =	flac	graviq render a.wav o --format = fl
encoding prefix	pcm16|pcm24|pcm32|pcms8|pcmu8	graviq render a.wav o.wav --encoding pcm
encoding values	$encodings	graviq render a.wav o.wav --encoding 
parameter prefix	100\ Hz=|1000\ Hz=|10000\ Hz=	graviq render a.wav o.wav -s 100
parameter, escaped blank	1000\ Hz=	graviq params --set 1000\ H
parameter in double quotes	Input Ga=	graviq params -n "Inp
parameter in single quotes	Low Cut=	graviq state x.txp -s 'Low
parameter after =	Oversamp=	graviq params --set = Over
parameter value	 	graviq params -s Scale=
parameter, plug-in missing	 	graviq params --plugin /nonexistent/MavixGraviq.so -s 1
parameter, graviq missing	 	graviq-not-here params -s 1
audio input	a.wav|b.flac|G.WAV|sub	graviq render 
audio input after options	a.wav|b.flac|G.WAV|sub	graviq -s Scale=1 render --block 64 
output file	a.wav|b.flac|c.txt|d.txp|e.fxp|f.png|G.WAV|sub	graviq render a.wav 
no third file	 	graviq render a.wav o.wav 
batch inputs	a.wav|b.flac|G.WAV|sub	graviq render -o sub a.wav 
batch folder	sub	graviq render -o 
setting file	d.txp|e.fxp|sub	graviq params -l 
state file	d.txp|sub	graviq state 
response picture	f.png|sub	graviq response 
demo folder	sub	graviq demo 
fit target	c.txt|sub	graviq fit 
fit setting	d.txp|e.fxp|sub	graviq fit c.txt -o 
fit scale values	6|12|auto	graviq fit c.txt --scale 
match recordings	a.wav|b.flac|G.WAV|sub	graviq match a.wav 
standard input name	 	graviq render - -- -
EOF
)

replies=$(PATH="$(dirname "$graviq"):$PATH" bash --norc --noprofile -c '
  source "$1" && source "$2" || exit 1
  while IFS=$'"'\t'"' read -r what expected line; do
    # "\ " is a blank within a word, as readline keeps it.
    read -ra COMP_WORDS <<<"${line//\\ /$'"'\1'"'}"
    COMP_WORDS=("${COMP_WORDS[@]//$'"'\1'"'/\\ }")
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_LINE=${line//" = "/=}
    COMP_POINT=${#COMP_LINE}
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _graviq
    printf "%s\t%s\t%s\n" "$what" "$expected" \
      "$( ((${#COMPREPLY[@]})) && printf "%s\n" "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd"|")"
  done
' completion "$bash_completion" "$completion" <<<"$cases" 2>"$folder/stderr")

failed=0
while IFS=$'\t' read -r what expected got; do
  expected=$(tr '|' '\n' <<<"${expected# }" | LC_ALL=C sort | paste -sd'|')
  if [[ $got == "$expected" ]]; then
    echo "ok: $what"
  else
    echo "FAIL: $what: expected \"$expected\", got \"$got\""
    failed=1
  fi
done <<<"$replies"
[[ $(wc -l <<<"$replies") -eq $(wc -l <<<"$cases") ]] || { echo "FAIL: not every case answered"; failed=1; }

# The completion's lists against the help's, each sorted onto one line.
_sorted() { tr ' ' '\n' | sed '/^$/d' | LC_ALL=C sort -u | paste -sd' '; }
help=$("$graviq" --help)
commands=$(help_commands <<<"$help")
lists=$(bash --norc --noprofile -c '
  source "$1" || exit 1
  echo "commands	$_graviq_commands"
  echo "options of every command	$_graviq_global_options"
  echo "options taking a value	$_graviq_valued_options"
  shift
  for command; do echo "options of $command	$(_graviq_command_options "$command")"; done
' completion "$completion" $commands)
all_options=$(help_options <<<"$help")
for command in $commands; do all_options+=$'\n'$("$graviq" "$command" --help | help_options); done
while IFS=$'\t' read -r what list; do
  case $what in
    commands) expected=$commands ;;
    'options of every command') expected=$(help_options <<<"$help" | cut -d' ' -f1) ;;
    'options taking a value') expected=$(grep ' value$' <<<"$all_options" | cut -d' ' -f1) ;;
    *) expected=$("$graviq" "${what#options of }" --help | help_options | cut -d' ' -f1) ;;
  esac
  expected=$(_sorted <<<"${expected//$'\n'/ }") list=$(_sorted <<<"$list")
  if [[ $list == "$expected" ]]; then
    echo "ok: the $what"
  else
    echo "FAIL: the $what: graviq has \"$expected\", the completion \"$list\""
    failed=1
  fi
done <<<"$lists"

if [[ -s $folder/stderr ]]; then
  echo "FAIL: the completion wrote to the terminal:"
  cat "$folder/stderr"
  failed=1
fi
exit $failed
