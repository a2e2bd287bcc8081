# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the checks of the manual page and the completion: what graviq's
# help says, which its command table writes.

# The commands of "graviq --help", one a line.
help_commands() { sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z]*\) .*/\1/p'; }

# The options a help text (on standard input) has a line for, as "NAME
# value" or "NAME flag", the short and the long form each on a line of its
# own: "  -j, --jobs N     workers ..." gives "-j value" and "--jobs value".
help_options() {
  awk '/^  -/ {
    n = split($0, w, / +/)
    short = ""; first = 2
    if (w[2] ~ /,$/) { short = substr(w[2], 1, length(w[2]) - 1); first = 3 }
    kind = (first + 1 <= n && w[first + 1] ~ /^[A-Z]/) ? "value" : "flag"
    if (short != "") print short, kind
    print w[first], kind
  }'
}
