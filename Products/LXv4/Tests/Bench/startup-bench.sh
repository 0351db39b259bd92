#!/usr/bin/env bash
# Start-up bench: the time from launching Morvane to the first engine frame reaching the master
# preview, over several runs on a private Xvfb, beside a baseline of the same run (the time to start
# `gpuinfo --offscreen`, which makes one OpenGL context and exits), so the figure can be compared
# across machines as a ratio.
# Usage: startup-bench.sh [BUILD-DIR] [RUNS]
set -euo pipefail
build="$(cd "${1:-$(dirname "$0")/../../../../build}" && pwd)"
runs="${2:-5}"
bin="$build/Morvane/bin"
work="$(mktemp -d /tmp/morvane-bench-XXXXXX)"
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$work"' EXIT
exec 3< <(Xvfb -displayfd 1 -nolisten tcp -screen 0 1400x900x24 +extension GLX 2>/dev/null)
xvfb=$!
read -r number <&3
export DISPLAY=":$number" GDK_BACKEND=x11

now() { date +%s.%N; }
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

for i in $(seq "$runs"); do
  start=$(now)
  "$bin/gpuinfo" --offscreen >/dev/null 2>&1 || true
  end=$(now)
  echo "$end - $start" | bc -l >> "$work/baseline"

  home="$work/home$i"
  mkdir -p "$home/config/Morvane"
  # Without a project the program would ask what to open once it has started before.
  printf '<?xml version="1.0"?>\n<MORVANE_preferences><DATA ALWAYSSTARTLASTPROJECT="1"/></MORVANE_preferences>\n' \
    > "$home/config/Morvane/Morvane_preferences.xml"
  log="$home/state/Zentil/Morvane/log.txt"
  start=$(now)
  HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
    XDG_CACHE_HOME="$home/cache" "$bin/Morvane" -autoplay 2 >/dev/null 2>&1 &
  pid=$!
  until [ -f "$log" ] && grep -q "First frame on the output" "$log"; do
    if ! kill -0 "$pid" 2>/dev/null; then echo "run $i: Morvane ended without a frame" >&2; break; fi
    sleep 0.01
  done
  end=$(now)
  echo "$end - $start" | bc -l >> "$work/launch"
  # The program's own clock: seconds from the application object to the first frame.
  sed -n 's/.*First frame on the output ([0-9]*x[0-9]*) at \([0-9.]*\) s.*/\1/p' "$log" >> "$work/inside"
  wait "$pid" || true
done
launch=$(median < "$work/launch")
inside=$(median < "$work/inside")
baseline=$(median < "$work/baseline")
printf 'launch to first frame: median %.3f s over %d runs (program clock %.3f s)\n' "$launch" "$runs" "$inside"
printf 'baseline (gpuinfo --offscreen): median %.3f s; ratio %.1f\n' "$baseline" "$(echo "$launch / $baseline" | bc -l)"
