#!/usr/bin/env bash
# Checks the C and C++ files changed since the merge-base with main (or with $FORMAT_BASE) against
# .clang-format; files nobody touched are not checked. Prints each file that differs and fails.
#   scripts/check-format.sh          check
#   scripts/check-format.sh --fix    rewrite the changed files in place
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
format="$(command -v clang-format-14 || command -v clang-format || true)"
if [ -z "$format" ]; then
    echo "check-format: clang-format is not installed (Debian package clang-format-14)" >&2
    exit 1
fi
base="${FORMAT_BASE:-main}"
if ! since="$(git merge-base HEAD "$base" 2>/dev/null)"; then
    echo "check-format: no merge-base with $base; nothing to compare" >&2
    exit 0
fi
mapfile -t files < <({
    git diff --name-only --diff-filter=ACMR "$since" -- '*.cpp' '*.h' '*.c' '*.hpp'
    git ls-files --others --exclude-standard -- '*.cpp' '*.h' '*.c' '*.hpp'
} | sort -u)
[ "${#files[@]}" -eq 0 ] && exit 0
if [ "${1:-}" = "--fix" ]; then
    "$format" -i --style=file "${files[@]}"
    exit 0
fi
bad=0
for f in "${files[@]}"; do
    [ -f "$f" ] || continue
    if ! "$format" --style=file --dry-run --Werror "$f" >/dev/null 2>&1; then
        echo "not formatted: $f (scripts/check-format.sh --fix)"
        bad=1
    fi
done
exit $bad
