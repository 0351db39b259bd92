#!/usr/bin/env bash
# --help and --version of each program, as a user types them anywhere (no display at all): the
# text on standard output, exit 0, and not one socket made (strace: no X connection, no port, no
# D-Bus), nothing written into a fresh home.
#   program-info-test.sh WORK PROGRAM...
set -uo pipefail
work=$1
shift
rm -rf "$work"
mkdir -p "$work/home"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
for program in "$@"; do
    name=$(basename "$program")
    for option in --help --version; do
        out="$work/$name$option.txt"
        env -i HOME="$work/home" PATH="$PATH" \
            strace -f -qq -e trace=socket,connect,bind -o "$work/$name$option.trace" \
            timeout 20 "$program" "$option" >"$out" 2>"$work/$name$option.err"
        status=$?
        [ "$status" -eq 0 ] || fail "$name $option ended with $status: $(head -3 "$work/$name$option.err")"
        case $option in
        --help) grep -q "^Usage: $name" "$out" || fail "$name --help printed: $(head -2 "$out")" ;;
        --version) grep -Eq "^$name [0-9]+\.[0-9]+" "$out" || fail "$name --version printed: $(head -2 "$out")" ;;
        esac
        [ "$(wc -l <"$out")" -ge 1 ] || fail "$name $option printed nothing"
        # strace writes a line per call made; its own exit line is "+++ exited with 0 +++".
        grep -Ev '^[0-9]+ \+\+\+ exited' "$work/$name$option.trace" | grep -E 'socket|connect|bind' &&
            fail "$name $option made a socket"
    done
done
[ -z "$(ls -A "$work/home")" ] || fail "the home folder got: $(ls -A "$work/home")"
echo "help and version test passed"
