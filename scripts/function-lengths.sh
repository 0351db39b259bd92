#!/usr/bin/env bash
# Lists the C++ functions longer than a number of lines, the longest first, as
# "<lines> <name> <file>:<first line>", measured by universal-ctags from a function's first line
# to its closing brace (lambdas count in the function that holds them).
#   scripts/function-lengths.sh [LINES] [FOLDER...]   defaults: 120, Products
#   NO_TESTS=1 scripts/function-lengths.sh ...          leaves out the Tests and Bench folders
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
ctags="$(command -v ctags-universal || command -v ctags || true)"
if [ -z "$ctags" ] || ! "$ctags" --version 2>/dev/null | grep -q 'Universal Ctags'; then
    echo "function-lengths: universal-ctags is not installed (Debian package universal-ctags)" >&2
    exit 1
fi
limit="${1:-120}"
shift || true
[ "$#" -eq 0 ] && set -- Products
"$ctags" -R --languages=C++ --langmap=C++:+.h --kinds-C++=f --fields=+ne -x \
    --_xformat='%{line} %{end} %N %F' "$@" 2>/dev/null |
    awk -v limit="$limit" -v notests="${NO_TESTS:-}" '
        $2 != "" && $2 - $1 + 1 > limit {
            if (notests != "" && $4 ~ /\/(Tests|Bench)\//)
                next
            print $2 - $1 + 1, $3, $4 ":" $1
        }' |
    sort -rn
