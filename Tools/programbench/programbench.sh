#!/usr/bin/env bash
# programbench: the frame rate of the program a performer starts, beside the render graph's and the
# fused ceiling on the same clips, in the same run. See README.md.
#
#     Tools/programbench/programbench.sh [BUILD-DIR] [LAYERS] [SECONDS]
#
# For each layer count N (default 1,4,8) it writes a project of N live 1080p H.264 cells with
# lxdemo, starts Morvane on it under a private Xvfb with openbox and a private HOME, triggers the
# N cells through the program's OSC input (oscsend to loopback, as a controller would), reads the
# count of frames reaching the outputs off the engine's log over SECONDS (default 20) and prints
#
#     layers=N output=O modes=mixed|covered program=F layer_new_mean=L layer_new_min=S graph=G ceiling=C ratio=R ...
#
# with G and C enginebench's live-movie graph and its fused ceiling for N layers on the same clips,
# measured in the same run, R = F / G, and L and S the layers' own new pictures a second (their
# mean, the slowest layer's). PROGRAMBENCH_MODES picks the project: mixed (the default: every
# layer seen, in the graph's blend modes) and/or covered (opaque "Copy" cells, the top one
# covering the rest). Run it under `taskset -c 0,1` for the two-core figures.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
layers=${2:-1,4,8}
seconds=${3:-20}
bin=$build/Morvane/bin
for tool in Xvfb openbox oscsend python3 ffmpeg; do
    command -v $tool >/dev/null || { echo "programbench: $tool is not installed" >&2; exit 2; }
done
for p in "$bin/Morvane" "$bin/enginebench" "$bin/lxdemo"; do
    [ -x "$p" ] || { echo "programbench: no program at $p (build first)" >&2; exit 2; }
done

work=$(mktemp -d /tmp/morvane-programbench-XXXXXX)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
    if [ "${PROGRAMBENCH_KEEP:-}" ]; then echo "programbench: kept $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM

source "$root/scripts/private-display.sh"
# A second screen for the full-size output, as a performer's projector.
start_private_display "$work" -screen 0 1920x1080x24 -screen 1 1920x1080x24 +extension GLX \
    || { echo "programbench: Xvfb did not start" >&2; exit 2; }
export GDK_BACKEND=x11

# The graph (enginebench's live movies) and the ceiling for N layers; enginebench makes the clips
# in its folder the first time, the program then plays the same files.
graph_and_ceiling() { # N -> "G C B"
    local cases=movie,fused g c b
    # ffmpeg's own blend chain, the user's offline alternative, is of eight layers.
    [ "$1" = 8 ] && cases=$cases,ffmpeg
    "$bin/enginebench" --cases "$cases" --layers "$1" --frames 60 >"$work/engine-$1.txt" 2>"$work/engine-$1.err" || true
    g=$(sed -n 's/^layers=[0-9]* source=movie fps=\([0-9.]*\).*/\1/p' "$work/engine-$1.txt" | head -1)
    c=$(sed -n 's/^layers=[0-9]* source=fused-ceiling fps=\([0-9.]*\).*/\1/p' "$work/engine-$1.txt" | head -1)
    b=$(sed -n 's/^layers=[0-9]* source=ffmpeg-blend fps=\([0-9.]*\).*/\1/p' "$work/engine-$1.txt" | head -1)
    echo "${g:-0} ${c:-0} ${b:-0}"
}

# The rate of the frames reaching the outputs between two of the engine's count lines at least
# SECONDS apart, after the cells have played for a few seconds.
program_rate() { # N OUTPUT MODE -> F D IDLE PLAYING MEAN MIN
    local n=$1 output=$2 mode=$3 home=$work/home-$1-$2-$3 clips=() i port app log first fullscreen=0
    for i in $(seq 0 $((n - 1))); do clips+=("${TMPDIR:-/tmp}/enginebench/clip$i-1920x1080.mp4"); done
    mkdir -p "$home/config/Morvane" "$home/state" "$home/data" "$home/cache"
    [ "$output" = fullscreen ] && fullscreen=1
    "$bin/lxdemo" "$work/bench-$n.lx" "${clips[@]}" >"$work/lxdemo-$n.txt" 2>&1
    # The soak bench's project helper: live mode, the cells on /soak/1../soak/16.
    python3 "$root/Tools/soak/soaklog.py" project "$work/bench-$n.lx" "$home/Bench.lx"
    # The mixed project: the cells carry the blend modes enginebench's graph gives its layers from
    # the bottom up (the cells are triggered in order, each onto the lowest free layer), so that
    # the program mixes what the graph mixes and every layer is seen. The covered project: each
    # cell keeps the mode a new cell has ("Copy"), and the top layer covers the rest.
    if [ "$mode" = mixed ]; then
        python3 - "$home/Bench.lx" <<'PY'
import re, sys
names = ["Copy", "Multiply", "Addition", "Difference", "Lighten", "Exclusion", "Darken", "Substraction"]
copy_mode = int.from_bytes(b"CPMD", "little")
with open(sys.argv[1], encoding="utf-16") as f:
    text = f.read()
begin = text.find("<CELLS>")
cells = list(re.finditer(r"<CELL>(.*?)</CELL>", text[begin:], re.S))
for i, cell in reversed(list(enumerate(cells[:8]))):
    at = begin + cell.end(1)
    text = text[:at] + '<COPYMODE VERSION="1" VALUE="%s" ID="%d"/>' % (names[i], copy_mode) + text[at:]
with open(sys.argv[1], "w", encoding="utf-16") as f:
    f.write(text)
PY
    fi
    port=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    # The outputs at the clips' size, as enginebench renders; the full-size output goes fullscreen
    # on the second screen as the engine starts.
    printf '<?xml version="1.0"?>\n<MORVANE_preferences><DATA OSCPORT="%s" WIDTH="1920" HEIGHT="1080" STARTFULLSCREEN="%s"/></MORVANE_preferences>\n' \
        "$port" "$fullscreen" >"$home/config/Morvane/Morvane_preferences.xml"
    log=$home/state/Zentil/Morvane/log.txt
    HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_STATE_HOME=$home/state \
        XDG_CACHE_HOME=$home/cache "$bin/Morvane" "$home/Bench.lx" >"$home/program.txt" 2>&1 &
    app=$!
    pids=("$app" "${pids[@]}")
    wait_log() { # PATTERN SECONDS
        for _ in $(seq $(($2 * 4))); do
            grep -q "$1" "$log" 2>/dev/null && return 0
            kill -0 "$app" 2>/dev/null || return 1
            sleep 0.25
        done
        return 1
    }
    if ! wait_log "Bench.lx opened" 90 || ! wait_log "First frame on the output" 60 ||
        ! wait_log "OSC: listening on port $port" 30; then
        echo "programbench: the program did not open the project" >&2
        tail -5 "$log" >&2 || true
        kill "$app" 2>/dev/null || true
        echo 0 0 0 0 0 0
        return
    fi
    sleep 3
    # The proportional set size of the program's own memory (anonymous and shared, not the
    # libraries' pages, whose share moves with the other programs that map them) before the cells
    # play and while they play: what the layers add. The median of a few samples each time.
    pss() { awk '/^Pss_(Anon|Shmem):/ {kb += $2} END {print kb + 0}' "/proc/$app/smaps_rollup" 2>/dev/null || echo 0; }
    median_pss() { # SAMPLES
        for _ in $(seq "$1"); do pss; sleep 0.5; done | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)] + 0}'
    }
    local idle playing
    idle=$(median_pss 5)
    for i in $(seq 1 "$n"); do oscsend 127.0.0.1 "$port" "/soak/$i" f 1.0; done
    sleep 5
    count_lines() {
        grep -o 'Engine: [0-9]* frames on the outputs at [0-9.]* s, [0-9]* with a new picture\(; by layer[ 0-9:]*\)\?' \
            "$log" || true
    }
    # The rates between the first count line after the cells settled and the first one SECONDS or
    # more after it (the frames with a new picture, all frames, and the layers' own new pictures a
    # second: their mean and the slowest layer's, of the layers playing at both lines); nothing
    # while there is no such pair yet.
    rate_so_far() {
        count_lines | tail -n +"$((first + 1))" | python3 -c '
import re, sys
seconds = float(sys.argv[1])
def mark(line):
    head, _, tail = line.partition("; by layer")
    frames, at, new = map(float, re.findall(r"[0-9.]+", head))
    return frames, at, new, {int(i): float(c) for i, c in re.findall(r"([0-9]+):([0-9]+)", tail)}
marks = [mark(line) for line in sys.stdin]
for frames, at, new, layers in marks[1:]:
    if at - marks[0][1] >= seconds - 0.5:
        span = at - marks[0][1]
        rates = [(layers[i] - c) / span for i, c in marks[0][3].items() if i in layers]
        print("%.1f %.1f %.1f %.1f" % ((new - marks[0][2]) / span, (frames - marks[0][0]) / span,
                                     sum(rates) / len(rates) if rates else 0.0, min(rates) if rates else 0.0))
        break
' "$seconds"
    }
    first=$(count_lines | wc -l)
    # The lines come every ten seconds: the rate is read once enough of them are there, and the
    # wait for them is a grep every two seconds, so that the bench takes next to nothing of the
    # cores it measures the program on.
    local rate= need=$((first + 1 + (seconds + 9) / 10))
    for _ in $(seq $(((seconds + 40) / 2))); do
        if [ "$(count_lines | wc -l)" -ge "$need" ]; then
            rate=$(rate_so_far)
            [ -n "$rate" ] && break
        fi
        kill -0 "$app" 2>/dev/null || break
        sleep 2
    done
    playing=$(median_pss 5)
    if [ -n "${PROGRAMBENCH_KEEP:-}" ]; then
        cat "/proc/$app/smaps" >"$work/smaps-$n-$output.txt" 2>/dev/null || true
        ls "/proc/$app/task" 2>/dev/null | wc -l >"$work/threads-$n-$output.txt" || true
    fi
    kill -TERM "$app" 2>/dev/null || true
    for _ in $(seq 80); do kill -0 "$app" 2>/dev/null || break; sleep 0.25; done
    kill -9 "$app" 2>/dev/null || true
    wait "$app" 2>/dev/null || true
    read -r f d mean least <<<"${rate:-0 0 0 0}"
    echo "$f $d ${idle:-0} ${playing:-0} $mean $least"
}

# The clips' own rate: the most frames with a new picture a second the program can show when its
# layers play in step.
clip_rate() {
    ffprobe -v error -select_streams v:0 -show_entries stream=r_frame_rate -of csv=p=0 \
        "${TMPDIR:-/tmp}/enginebench/clip0-1920x1080.mp4" 2>/dev/null |
        awk -F/ '$2 > 0 {printf "%.3f", $1 / $2; exit} END {if (NR == 0) print 0}'
}

# mixed (the default) and covered; "graph" and "default", their names before, still say the same.
IFS=, read -r -a modes <<<"${PROGRAMBENCH_MODES:-mixed}"
for i in "${!modes[@]}"; do
    case ${modes[$i]} in
    mixed | graph) modes[$i]=mixed ;;
    covered | default) modes[$i]=covered ;;
    *) echo "programbench: unknown mode ${modes[$i]} (mixed or covered)" >&2; exit 2 ;;
    esac
done
IFS=, read -r -a counts <<<"$layers"
IFS=, read -r -a outputs <<<"${PROGRAMBENCH_OUTPUTS:-window,fullscreen}"
for n in "${counts[@]}"; do
    read -r g c b < <(graph_and_ceiling "$n")
    rate=$(clip_rate)
    for mode in "${modes[@]}"; do
        for output in "${outputs[@]}"; do
            read -r f d idle playing mean least < <(program_rate "$n" "$output" "$mode")
            python3 -c 'import sys; n, out, f, d, g, c, b, idle, playing, rate, mode, mean, least = sys.argv[1:]
f, d, g, c, b, rate, mean, least = map(float, (f, d, g, c, b, rate, mean, least))
idle, playing = float(idle) / 1024, float(playing) / 1024
ratio = lambda x, y: x / y if y > 0 else 0.0
# A layer shows at most the rate of the clips: the bound ratios weigh against that where the
# graph or the ceiling runs faster.
bound = lambda x: min(x, rate) if rate > 0 else x
blend = " ffmpeg=%.1f ffmpeg_ratio=%.2f least_ffmpeg_ratio=%.2f" % (b, f / b, least / b) if b > 0 else ""
print("layers=%s output=%s modes=%s program=%.1f layer_new_mean=%.1f layer_new_min=%.1f drawn=%.1f graph=%.1f ceiling=%.1f ratio=%.2f least_ratio=%.2f least_ceiling_ratio=%.2f least_drawn_ratio=%.2f%s bound_ratio=%.2f least_bound_ratio=%.2f idle_mb=%.0f mb_per_layer=%.1f"
      % (n, out, mode, f, mean, least, d, g, c, ratio(f, g), ratio(least, g), ratio(least, c), ratio(least, bound(d)), blend, ratio(f, bound(g)), ratio(least, bound(c)), idle, (playing - idle) / int(n)))' \
                "$n" "$output" "$f" "$d" "$g" "$c" "$b" "$idle" "$playing" "$rate" "$mode" "$mean" "$least"
        done
    done
done
