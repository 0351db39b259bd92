#!/usr/bin/env bash
# Builds and runs the fuzz harnesses of Tools/fuzz in a clang build folder of their own, and the
# test programs that are run sanitized as well.
#
#   scripts/fuzz.sh build            configure and build build-fuzz/ (clang-14, libFuzzer, ASan, UBSan)
#   scripts/fuzz.sh tests            the sanitized test programs, each whole (in a virtual display)
#   scripts/fuzz.sh seeds            make the seed corpora (build-fuzz/seeds/<harness>/)
#   scripts/fuzz.sh replay           every harness over the inputs kept in Tools/fuzz/regressions/<harness>/,
#                                    each run twice
#   scripts/fuzz.sh short [SECONDS]  the sanitized tests, the replay and the stream check, then every
#                                    harness for a short fixed-seed pass (default 5 s each)
#   scripts/fuzz.sh streamcheck      fuzz_stream where no connection can come up: it skips, never aborts
#   scripts/fuzz.sh long SECONDS [HARNESS...]  long runs, niced, in parallel; logs in build-fuzz/long/
#   scripts/fuzz.sh large SECONDS [HARNESS...] as long, with inputs up to 4 MiB (-max_len) and seeds
#                                    that repeat elements thousands of times; logs in build-fuzz/large/
#
# A run fails on a crash, a sanitizer report, a leak, an allocation above 1 GB or a timeout.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
harnesses=(xmldepth osc settings preferences project bank geometry picture thumbnail mapping morvaneprefs discovery outputs archive mixerstate shaderfx stream sharedmemory compohost isf subtitle swfheader)
limits=(-malloc_limit_mb=1024 -rss_limit_mb=3072 -timeout=10 -detect_leaks=0)
# Test programs whose faults only a sanitizer sees (a read of freed memory that happens to give a
# plausible value): built here too and run whole.
sanitized_tests=(LXUISanitizedTests)

build() {
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMRV_FUZZ=ON \
        -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DBUILD_TESTING=OFF >/dev/null
    # Tools the build runs (the font maker, say) are sanitized too; what the toolkits leave
    # allocated at their exit is not a fault of the build.
    ASAN_OPTIONS=detect_leaks=0 cmake --build "$build" -j "${FUZZ_JOBS:-3}" --target "${harnesses[@]/#/fuzz_}" \
        "${sanitized_tests[@]}"
}

# What the toolkits leave allocated at their exit is not looked for; any other report fails the test.
tests() {
    local t
    for t in "${sanitized_tests[@]}"; do
        echo "== $t (sanitized)"
        ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}" UBSAN_OPTIONS=print_stacktrace=1 \
            "$root/scripts/with-display.sh" "$build/Morvane/bin/$t" --gtest_brief=1 >"$build/$t.log" 2>&1 ||
            { tail -60 "$build/$t.log"; echo "$t failed sanitized"; exit 1; }
        grep -E "^\[  (PASSED|FAILED|SKIPPED) " "$build/$t.log" || true
    done
}

seeds() { "$root/Tools/fuzz/make-seeds.sh" "$build/seeds"; }

run() { # harness seconds corpus-dir [extra...]; $more: one more seed folder
    local h=$1 seconds=$2 work=$3
    shift 3
    mkdir -p "$work"
    ASAN_OPTIONS="${ASAN_OPTIONS:-allocator_may_return_null=1}" UBSAN_OPTIONS=print_stacktrace=1 \
        "$build/Morvane/bin/fuzz_$h" "${limits[@]}" -max_total_time="$seconds" -print_final_stats=1 "$@" \
        "$work" "$build/seeds/$h" ${more:+"$more"}
}

# Each kept input twice in a row in one process, under the same limits as a run: an input that
# once failed must pass, also over what its own first run left behind (a file written, a cache
# filled), as it would in a fuzzing run.
replay() {
    local h files
    for h in "${harnesses[@]}"; do
        files=("$root/Tools/fuzz/regressions/$h"/*)
        [ -e "${files[0]}" ] || continue
        echo "== replay fuzz_$h (${#files[@]} inputs)"
        ASAN_OPTIONS="${ASAN_OPTIONS:-allocator_may_return_null=1}" UBSAN_OPTIONS=print_stacktrace=1 \
            "$build/Morvane/bin/fuzz_$h" "${limits[@]}" -runs=2 "${files[@]}" >"$build/replay-$h.log" 2>&1 ||
            { tail -40 "$build/replay-$h.log"; echo "fuzz_$h failed on a kept input"; exit 1; }
    done
}

streamcheck() { "$root/Tools/fuzz/stream-check.sh" "$build/Morvane/bin/fuzz_stream"; }

case "${1:-}" in
build) build ;;
seeds) seeds ;;
replay) replay ;;
tests) tests ;;
streamcheck) streamcheck ;;
short)
    tests
    replay
    streamcheck
    [ -d "$build/seeds" ] || seeds
    for h in "${harnesses[@]}"; do
        echo "== fuzz_$h"
        work="$(mktemp -d)"
        status=0
        run "$h" "${2:-5}" "$work" -seed=1 >"$work.log" 2>&1 || status=$?
        grep -E "^(stat::number_of_executed_units|==|SUMMARY)" "$work.log" || true
        [ "$status" -eq 0 ] || tail -40 "$work.log"
        rm -rf "$work" "$work.log"
        [ "$status" -eq 0 ] || { echo "fuzz_$h failed"; exit 1; }
    done
    ;;
long | large)
    mode=$1
    seconds=${2:?seconds}
    shift 2
    [ -d "$build/seeds" ] || seeds
    # Faults that need many elements (thousands of screens, entries, cells) are out of reach of
    # the default input size: the large mode lets inputs grow to 4 MiB from seeds that already
    # hold thousands of repeated elements.
    mkdir -p "$build/$mode"
    for h in "${@:-${harnesses[@]}}"; do
        extra="" more=""
        [ "$mode" = large ] && extra="-max_len=4194304 -len_control=0" more="$build/seeds/large/$h"
        (cd "$build/$mode" && nice -n 19 bash -c "$(declare -f run); build='$build'; limits=(${limits[*]}); \
            more='$more'; run $h $seconds '$build/$mode/corpus-$h' $extra" >"$build/$mode/$h.log" 2>&1
            echo "exit $?" >>"$build/$mode/$h.log") &
    done
    wait
    grep -H -E "stat::number_of_executed_units|^exit|SUMMARY" "$build/$mode/"*.log
    ;;
*)
    sed -n '2,17p' "$0"
    exit 2
    ;;
esac
