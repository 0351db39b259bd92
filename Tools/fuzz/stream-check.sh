#!/usr/bin/env bash
# fuzz_stream on a loopback that never completes a connection to the stream port: once the harness
# is in its network namespace, every segment towards port 3002 but the SYN is held back there for
# minutes (tc: a class of 8 bit/s), so its listener accepts nothing, as on a machine too loaded to
# finish a handshake in time. The harness must skip such inputs and end its run, not report a
# crash: a connection that does not come up says nothing about the reader. About 15 seconds.
#
#   Tools/fuzz/stream-check.sh build-fuzz/Morvane/bin/fuzz_stream
set -euo pipefail
harness=${1:?the fuzz_stream binary}
command -v tc >/dev/null && command -v nsenter >/dev/null || { echo "stream-check: tc and nsenter are needed" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
printf 'seed' >"$work/corpus/seed"

"$harness" -timeout=10 -max_total_time=5 -seed=1 -artifact_prefix="$work/" "$work/corpus" >"$work/log" 2>&1 &
pid=$!
ours="$(readlink /proc/self/ns/net)"
for _ in $(seq 200); do
    theirs="$(readlink "/proc/$pid/ns/net" 2>/dev/null || true)"
    [ -n "$theirs" ] && [ "$theirs" != "$ours" ] && break
    sleep 0.05
done
[ "$theirs" != "$ours" ] || { kill "$pid"; echo "stream-check: the harness did not enter its namespace" >&2; exit 1; }
# Every segment but the SYN towards the stream port (TCP flags byte at 20 + 13 behind an
# option-less IPv4 header: ACK set, SYN clear).
nsenter -t "$pid" -U -n --preserve-credentials sh -c \
    'tc qdisc add dev lo root handle 1: htb default 1 &&
     tc class add dev lo parent 1: classid 1:1 htb rate 1gbit &&
     tc class add dev lo parent 1: classid 1:2 htb rate 8bit ceil 8bit burst 1b cburst 1b &&
     tc filter add dev lo parent 1: protocol ip prio 1 u32 match ip dport 3002 0xffff match u8 0x10 0x12 at 33 flowid 1:2' 2>/dev/null
status=0
wait "$pid" || status=$?
if [ "$status" -ne 0 ] || ! grep -q "input skipped" "$work/log"; then
    tail -20 "$work/log"
    echo "stream-check: fuzz_stream failed (exit $status) where no connection could come up"
    exit 1
fi
echo "stream-check: $(grep -c 'input skipped' "$work/log") input(s) skipped without a connection, run ended normally"
