#!/usr/bin/env bash
# scripts/ctest-retry.sh, as scripts/test.sh runs it, on a small CTest project of its own: a test
# that fails its first run and passes the second is listed at the end, one that passes or fails
# every time is not, CTest's own output stays, a test that fails twice fails the run, and a CTest
# that ends on a signal keeps its exit status and still lists the tests that ended.
#   ctest-retry-test.sh WORK ROOT CMAKE
set -uo pipefail
work=$1
root=$2
cmake=$3
rm -rf "$work"
mkdir -p "$work/source" "$work/markers"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# A flaky test fails while its marker file is missing and makes it; the first run of one prints
# what could pass for the verdict lines of CTest's record. The one failing every time does too.
cat >"$work/source/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.20)
project(Retry NONE)
enable_testing()
set(verdict "printf '%s\\nTest Passed.\\n' ----------------------------------------------------------")
function(flaky name label)
    add_test(NAME "${name}" COMMAND sh -c "if [ -e \"$1\" ]; then echo second run; exit 0; fi
touch \"$1\"; ${verdict}; exit 1" sh "${MARKERS}/${name}")
    set_tests_properties("${name}" PROPERTIES LABELS "${label}")
endfunction()
flaky("flaky (first run fails) [a b]" mixed)
add_test(NAME "passes every time" COMMAND sh -c "echo fine")
set_tests_properties("passes every time" PROPERTIES LABELS "mixed;steady")
add_test(NAME "fails (every time)" COMMAND sh -c "${verdict}; exit 1")
set_tests_properties("fails (every time)" PROPERTIES LABELS mixed)
flaky("all flaky 1" all)
flaky("all flaky 2" all)
flaky("flaky before the signal" signal)
add_test(NAME "stops CTest" COMMAND sh -c "kill -TERM $PPID; sleep 5")
set_tests_properties("stops CTest" PROPERTIES LABELS signal DEPENDS "flaky before the signal")
EOF
"$cmake" -S "$work/source" -B "$work/build" -DMARKERS="$work/markers" >"$work/configure.txt" 2>&1 ||
    fail "configure: $(tail -5 "$work/configure.txt")"

heading="Passed only on the repeat (flaky):"
# run NAME CTEST_ARG...: the output in $work/NAME.txt, the exit status in $status, and the lines
# from the heading on in $listed.
run() {
    local name=$1
    shift
    "$root/scripts/ctest-retry.sh" "$work/build" "$@" >"$work/$name.txt" 2>&1
    status=$?
    listed=$(awk -v heading="$heading" 'index($0, heading) == 1 { on = 1 } on' "$work/$name.txt")
}
expect_list() { # NAME EXPECTED
    [ "$listed" = "$2" ] || fail "$1: listed
$listed
instead of
$2
(output in $work/$1.txt)"
}

run mixed -L mixed
[ "$status" -ne 0 ] || fail "mixed: a test that fails twice did not fail the run"
grep -q 'flaky (first run fails) \[a b\] \.*\*\*\*Failed' "$work/mixed.txt" ||
    fail "mixed: CTest's line of the first run is missing"
grep -A1 'The following tests FAILED:' "$work/mixed.txt" | grep -q 'fails (every time) (Failed)' ||
    fail "mixed: CTest's summary of the failed test is missing"
expect_list mixed "$heading
    flaky (first run fails) [a b]"
[ "$(tail -2 "$work/mixed.txt")" = "$listed" ] || fail "mixed: the list is not at the end of the output"

run steady -L steady
[ "$status" -eq 0 ] || fail "steady: ended with $status"
expect_list steady "$heading none"

run all -L all
[ "$status" -eq 0 ] || fail "all: ended with $status"
expect_list all "$heading
    all flaky 1
    all flaky 2"

# The runs before left a full record behind: only this run's is read.
run signal -L signal
[ "$status" -eq 143 ] || fail "signal: ended with $status, not CTest's 143 (SIGTERM)"
expect_list signal "$heading
    flaky before the signal
(CTest did not finish: only the tests whose runs ended are counted)"

# Every flaky test passes its first run now (their markers are there): none is listed.
run again -L 'all|mixed' -E every
[ "$status" -eq 0 ] || fail "again: ended with $status"
expect_list again "$heading none"
echo "ctest-retry: every case listed as expected"
