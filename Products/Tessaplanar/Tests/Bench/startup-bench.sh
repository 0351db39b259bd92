#!/usr/bin/env bash
# Start-up bench of Tessaplanar: the time from launching the program in a fresh home to the engine's
# first presented frame (the output editor's view among its outputs), over several runs on a
# private Xvfb of two screens with a window manager, beside a baseline of the same run (the time
# `tqdisplays` takes to list the displays: one X connection and the same display query the program
# starts with), so that the figure compares across machines as a ratio.
# Usage: startup-bench.sh [BUILD-DIR] [RUNS]
set -euo pipefail
build="$(cd "${1:-$(dirname "$0")/../../../../build}" && pwd)"
runs="${2:-5}"
bin="$build/Morvane/bin"
# A /dev/shm of its own: the companion link's segment has one fixed name.
if [ -z "${TQ_BENCH_OWN_SHM:-}" ] && command -v unshare >/dev/null; then
    exec unshare -rm env TQ_BENCH_OWN_SHM=1 bash -c 'mount -t tmpfs tmpfs /dev/shm && exec bash "$0" "$@"' \
        "$0" "$build" "$runs"
fi
work="$(mktemp -d /tmp/tessaplanar-bench-XXXXXX)"
xvfb=
wm=
trap 'kill $wm $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
Xvfb -displayfd 5 -nolisten tcp -noreset +extension GLX -screen 0 1280x800x24 -screen 1 800x600x24 \
    5>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display").0"
HOME="$work" openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5

now() { date +%s.%N; }
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

for i in $(seq "$runs"); do
    start=$(now)
    "$bin/tqdisplays" >/dev/null 2>&1 || true
    end=$(now)
    echo "$end - $start" | bc -l >>"$work/baseline"

    home="$work/home$i"
    mkdir -p "$home"
    log="$home/.local/state/Zentil/Tessaplanar/log.txt"
    start=$(now)
    HOME="$home" XDG_CONFIG_HOME= XDG_DATA_HOME= XDG_STATE_HOME= XDG_RUNTIME_DIR="$home" \
        "$bin/Tessaplanar" >/dev/null 2>&1 &
    pid=$!
    until [ -f "$log" ] && grep -q "EngineAdapter: first frame presented" "$log"; do
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "run $i: Tessaplanar ended without a frame" >&2
            break
        fi
        sleep 0.01
    done
    end=$(now)
    echo "$end - $start" | bc -l >>"$work/launch"
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
done
launch=$(median <"$work/launch")
baseline=$(median <"$work/baseline")
printf 'launch to first frame: median %.3f s over %d runs\n' "$launch" "$runs"
printf 'baseline (tqdisplays): median %.3f s; ratio %.1f\n' "$baseline" "$(echo "$launch / $baseline" | bc -l)"
