#!/usr/bin/env bash
# The generated man page has a SYNOPSIS with every command of the program,
# and EXAMPLES that use only commands the program has.
#
# usage: man_page_test.sh FLTSIM PAGE
set -euo pipefail
fltsim=$1 page=$2

section() {  # the roff lines of one .SH section
  sed -n "/^\\.SH $1\$/,/^\\.SH /{/^\\.SH /!p}" "$page"
}
synopsis=$(section SYNOPSIS)
examples=$(section EXAMPLES)
[ -n "$synopsis" ] || { echo "man_page_test: $page has no SYNOPSIS" >&2; exit 1; }
[ -n "$examples" ] || { echo "man_page_test: $page has no EXAMPLES" >&2; exit 1; }

commands=$("$fltsim" --help | sed -n '/^commands:/,/^$/s/^  \([a-z-]*\) .*/\1/p')
[ -n "$commands" ] || { echo "man_page_test: $fltsim --help lists no commands" >&2; exit 1; }
failed=0
for command in $commands; do
  grep -qF "\\fBfltsim ${command//-/\\-}\\fR" <<<"$synopsis" ||
    { echo "man_page_test: the SYNOPSIS lacks $command" >&2; failed=1; }
done
used=$(grep -o '\\fBfltsim [a-z\\-]*' <<<"$examples" | sed 's/^\\fBfltsim //; s/\\-/-/g' | sort -u)
[ -n "$used" ] || { echo "man_page_test: the EXAMPLES run no command" >&2; failed=1; }
for command in $used; do
  grep -qx -- "$command" <<<"$commands" ||
    { echo "man_page_test: an example runs $command, which fltsim does not have" >&2; failed=1; }
done
exit $failed
