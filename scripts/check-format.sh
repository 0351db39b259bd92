#!/usr/bin/env bash
# Checks C and C++ files against .clang-format. Prints each file that differs and fails.
#   scripts/check-format.sh          check the files changed since the merge-base with main (or with
#                                    $FORMAT_BASE) and the untracked ones
#   scripts/check-format.sh --fix    rewrite those files in place
#   scripts/check-format.sh --all    check every tracked file (what CI runs)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
format="$(command -v clang-format-14 || command -v clang-format || true)"
if [ -z "$format" ]; then
    echo "check-format: clang-format is not installed (Debian package clang-format-14)" >&2
    exit 1
fi
patterns=('*.cpp' '*.h' '*.c' '*.hpp')
if [ "${1:-}" = "--all" ]; then
    mapfile -t files < <(git ls-files -- "${patterns[@]}")
else
    base="${FORMAT_BASE:-main}"
    if ! since="$(git merge-base HEAD "$base" 2>/dev/null)"; then
        echo "check-format: no merge-base with $base; nothing to compare (--all checks every file)" >&2
        exit 0
    fi
    mapfile -t files < <({
        git diff --name-only --diff-filter=ACMR "$since" -- "${patterns[@]}"
        git ls-files --others --exclude-standard -- "${patterns[@]}"
    } | sort -u)
fi
[ "${#files[@]}" -eq 0 ] && exit 0
if [ "${1:-}" = "--fix" ]; then
    "$format" -i --style=file "${files[@]}"
    exit 0
fi
# Four clang-format processes at a time, twenty files each; each prints the files it finds unformatted.
bad="$(printf '%s\0' "${files[@]}" | xargs -0 -P4 -n20 sh -c '
    for f; do
        [ -f "$f" ] || continue
        "$0" --style=file --dry-run --Werror "$f" >/dev/null 2>&1 || echo "not formatted: $f (scripts/check-format.sh --fix)"
    done' "$format")"
[ -z "$bad" ] && exit 0
printf '%s\n' "$bad" | sort
exit 1
