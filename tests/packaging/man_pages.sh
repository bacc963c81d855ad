#!/usr/bin/env bash
# The man pages: brontelix-cli.1 describes exactly the options that --help lists, and both pages
# format without a warning.
#   man_pages.sh BRONTELIX_CLI MAN_DIR
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cli="$1"
man_dir="$2"

# The option names of an option line's head ("  -s, --min-size MIB    text" gives -s and --min-size).
option_names() { grep -oE '(^|[ ,])--?[a-zA-Z][a-zA-Z0-9-]*' | sed -E 's/^[ ,]//' | sort -u; }

"$cli" --help >"$scratch/help"
grep -E '^ +-' "$scratch/help" | sed -E 's/^ +//; s/  .*//' | option_names >"$scratch/help.options"
[ -s "$scratch/help.options" ] || fail "no options found in $cli --help"

# The man page's option headings: the line after each .TP or .TQ of the OPTIONS section, with
# roff's escaped hyphens and font changes undone.
awk '/^\.SH/ { in_options = ($2 == "OPTIONS") } in_options && heading { print } { heading = in_options && /^\.T[PQ]/ }' \
    "$man_dir/brontelix-cli.1" | sed -E 's/\\-/-/g; s/\\f[BIRP]//g; s/^\.[A-Z]+ //; s/"//g' |
    option_names >"$scratch/man.options"

if ! diff -u --label "brontelix-cli --help" --label "man/brontelix-cli.1 OPTIONS" \
    "$scratch/help.options" "$scratch/man.options" >&2; then
    fail "the man page's options differ from --help ('-' only in --help, '+' only in the man page)"
fi

if command -v groff >/dev/null; then
    for page in brontelix.1 brontelix-cli.1; do
        warnings="$(groff -man -ww -z -Tutf8 "$man_dir/$page" 2>&1)"
        [ -z "$warnings" ] || fail "$page: $warnings"
    done
else
    echo "groff is not installed: the pages' formatting is not checked" >&2
fi
echo "man pages: $(wc -l <"$scratch/help.options") options in step with --help: ok"
