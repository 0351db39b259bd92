#!/usr/bin/env bash
# A second Tessaplanar of the same user, started while the first runs: it is refused with a message
# box (the first one's segment exists and its owner lives) and ends once the box is answered, without
# a window of its own; the first runs on with its segment.
#   second-instance-window.sh PROGRAM WORK_FOLDER
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/window-session.sh"

start 1
first=$app
segment=/dev/shm/Tessaplanar_SharedMemory
[ -e "$segment" ] || fail "the first program has no segment"
inode=$(stat -c %i "$segment")

HOME="$home" XDG_CONFIG_HOME= XDG_DATA_HOME= XDG_STATE_HOME= XDG_RUNTIME_DIR="$work" \
    "$program" >"$work/out-second.txt" 2>&1 &
second=$!
box=
for _ in $(seq 300); do
    box=$(xdotool search --all --onlyvisible --pid "$second" --name '^Tessaplanar$' 2>/dev/null | head -n1)
    [ -n "$box" ] && break
    kill -0 "$second" 2>/dev/null || fail "the second program ended without a message ($(tail -n 5 "$work/out-second.txt"))"
    sleep 0.1
done
[ -n "$box" ] || fail "no message box from the second program"
import -window root "$work/second-instance.png"
grep -q "another server is connected to the shared memory: not started" "$work/out-second.txt" ||
    fail "the second program does not say why it does not start"
[ -z "$(xdotool search --all --onlyvisible --pid "$second" --name '^Zentil Tessaplanar$' 2>/dev/null)" ] ||
    fail "the second program opened a main window"
for _ in 1 2 3; do
    xdotool windowactivate --sync "$box" >/dev/null 2>&1
    xdotool key Return
    for _ in $(seq 30); do kill -0 "$second" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$second" 2>/dev/null || break
done
kill -0 "$second" 2>/dev/null && fail "the second program did not end after its message"
wait "$second"
rc=$?
[ "$rc" -ne 0 ] || fail "the refused program ended with status 0"
kill -0 "$first" 2>/dev/null || fail "the first program ended"
[ "$(stat -c %i "$segment" 2>/dev/null)" = "$inode" ] || fail "the first program's segment was replaced or removed"
quit "$window"
[ -e "$segment" ] && fail "the segment outlived its program"
echo "second instance refused (status $rc), the first ran on"
