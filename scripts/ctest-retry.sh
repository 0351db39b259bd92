#!/usr/bin/env bash
# Runs CTest in a build folder with a second run for each test that fails (both runs are in the
# output; a test that fails twice fails the run), then lists the tests that failed their first run
# and passed only on the second, so that a flaky test is seen even when the whole run passes.
#
#   scripts/ctest-retry.sh BUILD_DIR [CTEST_ARG...]
#
# The exit status is CTest's, an end on a signal included (128 + the signal). The list is read from
# CTest's own record of every run (Testing/Temporary/LastTest.log, or LastTest.log.tmp when CTest
# did not get to its end: a line then says so).
set -euo pipefail
cd "$1"
shift
log=Testing/Temporary/LastTest.log
# The record of an earlier run must not be read for this one.
rm -f "$log" "$log.tmp"
status=0
ctest --output-on-failure --repeat until-pass:2 -j "$(nproc)" "$@" || status=$?
python3 - "$log" <<'EOF' || true
import os, re, sys

heading = "Passed only on the repeat (flaky):"
log = sys.argv[1]
finished = os.path.exists(log)
if not finished:
    log += ".tmp"
    if not os.path.exists(log):
        print(heading, "unknown: CTest wrote no record of its runs")
        sys.exit(0)

# Each run of a test is one block, written whole when the run ends:
#   N/M Testing: NAME / N/M Test: NAME / Command: ... / the output / a line of dashes, then
#   "Test Passed." or "Test Failed." (or "Test Pass Reason:" / "Test Fail Reason:" and the reason)
#   / "NAME" end time: ...
# The output comes before the verdict, so the block's last verdict line is the verdict even when
# the output holds such lines. A test skipped on its second run is taken as passed there: the
# record writes "Test Passed." for it too.
dashes = "-" * 58
header = re.compile(r"([0-9]+)/([0-9]+) Testing: (.*)\Z")
verdicts = {"Test Passed.": True, "Test Pass Reason:": True, "Test Failed.": False, "Test Fail Reason:": False}
with open(log, encoding="utf-8", errors="surrogateescape") as f:
    lines = f.read().split("\n")
runs = {}  # name -> (number, [passed, ...])
name = verdict = None
i = 0
while i < len(lines):
    line = lines[i]
    found = header.match(line)
    if (found and i + 2 < len(lines) and lines[i + 1] == "%s/%s Test: %s" % found.groups()
            and lines[i + 2].startswith("Command: ")):
        name, number, verdict = found.group(3), int(found.group(1)), None
        i += 3
        continue
    if name is not None:
        if line in verdicts and lines[i - 1] == dashes:
            verdict = verdicts[line]
        elif verdict is not None and line.startswith('"%s" end time: ' % name):
            runs.setdefault(name, (number, []))[1].append(verdict)
            name = None
    i += 1

flaky = sorted((number, test) for test, (number, passed) in runs.items()
               if len(passed) > 1 and not passed[0] and passed[-1])
out = sys.stdout.buffer
if flaky:
    out.write((heading + "\n").encode())
    for number, test in flaky:
        out.write(("    " + test + "\n").encode("utf-8", "surrogateescape"))
else:
    out.write((heading + " none\n").encode())
if not finished:
    out.write(b"(CTest did not finish: only the tests whose runs ended are counted)\n")
EOF
exit "$status"
