#!/usr/bin/env bash
# Runs every test program whole (all its tests in one process, in a shuffled order) once, several
# programs at a time, in the display arrangement the CTest run has (scripts/with-display.sh: the
# current display or one private Xvfb for all of them). CTest starts one process per test, so a
# test that leaves state behind (a preference, a singleton, DISPLAY, a service, a file) fails
# only here, in the test that comes after it.
#
#   scripts/whole-tests.sh [BUILD_DIR] [PROGRAM...]    (BUILD_DIR defaults to $BUILD_DIR or ./build)
#   SEED=1234 scripts/whole-tests.sh                   (the order of an earlier run again)
#   JOBS=2 scripts/whole-tests.sh                      (programs at a time; default: the cores)
#   SHUFFLE=no scripts/whole-tests.sh                  (each program's tests in their own order)
#
# The test programs are those CTest runs GoogleTest cases of, each in its CTest working folder.
# One seed (printed; 1 to 99999, random unless SEED is set) shuffles every program; each program's
# output is kept in BUILD_DIR/whole-tests/<program>.txt. Prints a line per program (passed or
# failed, its tests, skips and seconds; a failure names the failed tests, or the test running when
# the program crashed or hung); exit 1 when any program failed. A program that writes nothing for
# WHOLE_TIMEOUT seconds (default 600, CTest's limit for one test) is taken for hung, stopped, and
# fails. The programs expected to take longest start first: by the test times of the last CTest
# run in BUILD_DIR (Testing/Temporary/CTestCostData.txt), else by their number of tests. A program
# whose tests took more than SHARD_S seconds (default 240) in that run is run as that many
# processes' worth of parts (GoogleTest's shards, each many tests in one process, shuffled), so
# that the window tests, most of the time, do not run one after the other for twenty minutes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
if [ $# -gt 0 ] && [ -d "$1" ]; then
    build=$(cd "$1" && pwd)
    shift
fi
if [ -z "${WHOLE_TESTS_DISPLAY:-}" ]; then
    WHOLE_TESTS_DISPLAY=1 exec "$root/scripts/with-display.sh" "$0" "$build" "$@"
fi
seed=${SEED:-$((RANDOM % 99999 + 1))}
jobs=${JOBS:-$(nproc)}
limit=${WHOLE_TIMEOUT:-600}
shard_s=${SHARD_S:-240}
out=$build/whole-tests
mkdir -p "$out"

# program<TAB>working folder<TAB>parts, the longest parts first.
list=$(cd "$build" && ctest --show-only=json-v1 | python3 -c '
import json, math, os, sys
shard_s = float(sys.argv[1])
costs = {}
if os.path.exists("Testing/Temporary/CTestCostData.txt"):
    for line in open("Testing/Temporary/CTestCostData.txt"):
        fields = line.split()
        if len(fields) == 3:
            try:
                costs[fields[0]] = float(fields[2])
            except ValueError:
                pass
programs = {}
for test in json.load(sys.stdin)["tests"]:
    command = test.get("command") or []
    if not any(a.startswith("--gtest_filter=") for a in command[1:]):
        continue
    folder = next((p["value"] for p in test.get("properties", []) if p["name"] == "WORKING_DIRECTORY"), ".")
    entry = programs.setdefault(command[0], [folder, 0.0, 0])
    entry[1] += costs.get(test["name"], 0.0)
    entry[2] += 1
wanted = set(sys.argv[2:])
def parts(entry):
    return max(1, min(entry[2], math.ceil(entry[1] / shard_s))) if shard_s > 0 else 1
for program, entry in sorted(programs.items(), key=lambda p: (-p[1][1] / parts(p[1]), -p[1][2])):
    name = program.rsplit("/", 1)[-1]
    if not wanted or name in wanted:
        print(program + "\t" + entry[0] + "\t" + str(parts(entry)))
' "$shard_s" "$@")
[ -n "$list" ] || { echo "whole-tests: no test programs found in $build (build first)" >&2; exit 2; }
order=(--gtest_shuffle --gtest_random_seed="$seed")
how="seed $seed (SEED=$seed repeats this order)"
if [ "${SHUFFLE:-yes}" = no ]; then
    order=() how="tests in their own order"
fi
echo "whole-tests: $(wc -l <<<"$list") programs in $(awk -F'\t' '{n += $3} END {print n}' <<<"$list") processes, $how, $jobs at a time, display $DISPLAY"

# Runs one program, or part INDEX of PARTS of it; its summary line goes to <name>.result.
run_one() {
    local program=$1 folder=$2 index=$3 parts=$4 name log start status seconds
    name=$(basename "$program")
    [ "$parts" -gt 1 ] && name="$name part $((index + 1)) of $parts"
    log=$out/$name.txt
    start=$(date +%s)
    # Not exec: a program dying of a signal is then told in its own output, not amid the lines here.
    (cd "$folder" && GTEST_TOTAL_SHARDS=$parts GTEST_SHARD_INDEX=$index \
        "$program" "${order[@]}" --gtest_also_run_disabled_tests --gtest_color=no) >"$log" 2>&1 &
    local pid=$! size=-1 quiet=0 hung=0 now
    while kill -0 "$pid" 2>/dev/null; do
        sleep 2
        now=$(stat -c %s "$log" 2>/dev/null || echo 0)
        if [ "$now" != "$size" ]; then
            size=$now quiet=0
        elif [ $((quiet += 2)) -ge "$limit" ]; then
            hung=1
            kill -TERM "$pid" 2>/dev/null
            for _ in 1 2 3 4 5; do kill -0 "$pid" 2>/dev/null || break; sleep 2; done
            kill -KILL "$pid" 2>/dev/null
            break
        fi
    done
    status=0
    wait "$pid" 2>/dev/null || status=$?
    [ $hung -eq 1 ] && status=124
    seconds=$(($(date +%s) - start))
    python3 - "$name" "$log" "$status" "$seconds" "$limit" >"$out/$name.result" <<'EOF'
import re, sys
name, log, status, seconds, limit = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4], sys.argv[5]
text = open(log, errors="replace").read()
started = re.findall(r"^\[ RUN      \] (\S+)", text, re.M)
ran = re.findall(r"^\[==========\] (\d+) tests? from .* ran", text, re.M)
ran = int(ran[-1]) if ran else len(started)
skipped = re.findall(r"^\[  SKIPPED \] (\d+) tests?, listed below", text, re.M)
skipped = int(skipped[-1]) if skipped else 0
failed = sorted(set(re.findall(r"^\[  FAILED  \] (\S+) \(", text, re.M)))
ended = set(re.findall(r"^\[ +(?:OK|FAILED|SKIPPED) +\] (\S+) \(", text, re.M))
running = [t for t in started if t not in ended]
summary = "%d tests, %d skipped, %s s" % (ran, skipped, seconds)
if status == 0 and not failed:
    print("passed %s (%s)" % (name, summary))
    sys.exit(0)
why = []
if failed:
    why.append("failed: " + " ".join(failed))
if status == 124:
    why.append("stopped after %s s without output in %s" % (limit, " ".join(running) or "no test"))
elif status > 128:
    why.append("died of signal %d in %s" % (status - 128, " ".join(running) or "no test"))
elif not failed:
    why.append("exit status %d%s" % (status, (" in " + " ".join(running)) if running else ""))
print("FAILED %s (%s): %s" % (name, summary, "; ".join(why)))
EOF
    cat "$out/$name.result"
}

pending=()
while IFS=$'\t' read -r program folder parts; do
    name=$(basename "$program")
    if [ ! -x "$program" ]; then
        pending+=("$name")
        echo "FAILED $name: not built" | tee "$out/$name.result"
        continue
    fi
    for ((index = 0; index < parts; ++index)); do
        part=$name
        [ "$parts" -gt 1 ] && part="$name part $((index + 1)) of $parts"
        pending+=("$part")
        while [ "$(jobs -pr | wc -l)" -ge "$jobs" ]; do wait -n || true; done
        # Not the list on standard input: a program reading it would take the following lines.
        run_one "$program" "$folder" "$index" "$parts" </dev/null &
    done
done <<<"$list"
wait

failed=()
for name in "${pending[@]}"; do
    grep -q '^passed ' "$out/$name.result" 2>/dev/null || failed+=("$name")
done
if [ ${#failed[@]} -gt 0 ]; then
    echo "whole-tests: ${#failed[@]} of ${#pending[@]} processes failed ($(printf '%s, ' "${failed[@]}" | sed 's/, $//')), $how; outputs in $out" >&2
    exit 1
fi
echo "whole-tests: all ${#pending[@]} processes passed, $how"
