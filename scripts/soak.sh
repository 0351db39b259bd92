#!/usr/bin/env bash
# Soak bench: runs the built program for MINUTES minutes under its own Xvfb and openbox with a
# private HOME, on the demo project (8 layers, live mode, the 16 cells of the first matrix bank
# filled) with its cells triggered from outside the whole time:
#   - OSC messages every OSC_MS milliseconds (default 100) with oscsend to 127.0.0.1,
#   - MIDI notes 12..15 once a second through the virtual MIDI backend's file feed,
#   - a save every 30 s (Ctrl+S with xdotool, acknowledged by the log's "Project saved to" line
#     and the project file's mtime),
#   - the zentilVST plug-in streaming audio and MIDI in the whole time (the vststream tool runs the
#     built plug-in in real time; the program connects to it as its stream server),
#   - the mapping program's round trip every 5 minutes from 1:30 on (View > "Edit in Tessaplanar",
#     the link connects, Ctrl+Q closes Tessaplanar, which saves the mapping, and Morvane goes on).
# Everything runs in a user, network and mount namespace of its own (loopback and a private veth
# pair, a private /dev/shm): the plug-in's announcements and the programs' shared segments never
# leave it.
# Prints one line a minute:
#   minute=N rss_mb=R fds=F threads=T source_threads=W log_kb=L triggers_ok=K/K saves_ok=S/S
#   save_s=D stream=S mapping_ok=M/M
# (rss_mb: the median of the resident sizes looked at every 5 s through the minute, as one look
# lands on a peak or a trough of what the sources hold at that moment; threads: the fewest of
# five looks; source_threads: how many of them are the cells' source workers, "source N", which
# each movie swap starts and ends; save_s: the longest time from a
# Ctrl+S of the minute to the file's replacement), then a line with the bounds' figures. A save
# later than 10 s is watched until the next one and told with its time; each time the stream
# closes, the log's line saying why is printed; fds above the first compared minute's are named
# (what each new one is open on). A run that fails keeps its HOME (the program's log, its
# output, the project) and says where.
# Bounds (exit 1 when broken), on the minute lines from minute 2 on (the first round trip, at 1:30,
# loads the mapping the program then keeps; a 1-minute run uses minute 1):
#   - resident size: the median of the last five lines no more than 5 % above the median of the
#     first five (minutes 2-6 and 26-30 of a 30-minute run). The resident size moves up and down
#     by up to some 10 % within a minute without growing: a round trip loads the mapping again
#     (some 10 MB held for a few seconds), each movie swap ends a source worker and its decoder
#     and starts another (their pictures are 3-8 MB blocks each, live or not at a given moment),
#     and what they free stays in the allocator's per-thread arenas until the program's memory
#     trim hands it back (half a second after the sources stop). So a minute's figure is the
#     median of its twelve looks, and five minutes hold one round trip's cycle: a peak or a
#     trough does not decide, and a growth of 5 % over the run does. The least-squares slope
#     over all the lines, projected to 30 minutes, is printed with it (it is not a bound: a
#     short run's slope is mostly its first minutes'). Its level depends on the machine's load
#     (frames late, more of the engine's textures live at once): the run is compared with itself;
#   - threads: the program's own (all but the source workers) never above minute 2's, and the
#     source workers never more than two a layer (16: the source a layer plays and the one it
#     fades out). Which workers are alive at a look is chance (0 to 2 with the triggers here),
#     so their count is bounded, not compared between minutes;
#   - open fds never above minute 2's;
# and at the end every trigger sent is in the log ("Cell N of bank 1 triggered") and every save
# acknowledged, the stream connected and never closed, every mapping round trip done; the program
# still runs and ends within 20 s of SIGTERM. Exit 2: it could not start. A run of fewer than ten
# minutes compares overlapping windows: it shows the program runs, not that it does not grow.
#
#   scripts/soak.sh MINUTES [BUILD_DIR]      (BUILD_DIR defaults to ./build)
#   OSC_MS=500 scripts/soak.sh 1             (a lower OSC rate)
#   MAPPING_S=60 scripts/soak.sh 10          (a round trip every minute from 1:30 on)
set -u
if [ $# -lt 1 ] || ! [[ $1 =~ ^[0-9]+$ ]] || [ "$1" -lt 1 ]; then
    awk 'NR > 1 && !/^#/ {exit} NR > 1 {sub(/^# ?/, ""); print}' "$0"
    exit 2
fi
if [ -z "${SOAK_PRIVATE:-}" ]; then
    command -v unshare >/dev/null && command -v ip >/dev/null || { echo "soak: unshare and ip are needed" >&2; exit 2; }
    exec unshare -rnm env SOAK_PRIVATE=1 "$0" "$@"
fi
ip link set lo up && ip link add v0 type veth peer name v1 && ip addr add 192.168.1.20/24 brd + dev v0 \
    && ip link set v0 up && ip link set v1 up && mount -t tmpfs tmpfs /dev/shm \
    || { echo "soak: could not set up the private network and /dev/shm" >&2; exit 2; }
minutes=$1
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$root/build}
program=$build/Morvane/bin/Morvane
streamer=$build/Morvane/bin/vststream
demo=$build/Morvane/bin/Content/Demo\ Mixer.lx
helper=$root/Tools/soak/soaklog.py
osc_ms=${OSC_MS:-100}
for tool in Xvfb openbox oscsend xdotool python3; do
    command -v $tool >/dev/null || { echo "soak: $tool is not installed" >&2; exit 2; }
done
for p in "$program" "$streamer" "$build/Morvane/bin/Tessaplanar"; do
    [ -x "$p" ] || { echo "soak: no program at $p (build first)" >&2; exit 2; }
done

home=$(mktemp -d /tmp/morvane-soak-XXXXXX)
pids=()
cleanup() {
    local status=$?
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
    if [ "${SOAK_KEEP:-}" ] || [ "$status" -ne 0 ]; then
        echo "soak: kept $home (the log: state/Zentil/Morvane/log.txt, the program's output: program.txt, the project: Soak.lx)" >&2
    else
        rm -rf "$home"
    fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM

mkdir -p "$home/config/Morvane" "$home/state" "$home/data" "$home/cache"
export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data \
    XDG_STATE_HOME=$home/state XDG_CACHE_HOME=$home/cache GDK_BACKEND=x11
log=$home/state/Zentil/Morvane/log.txt
feed=$home/midi-feed.txt
project=$home/Soak.lx
: >"$feed"

# A free UDP port on loopback for the program's OSC input.
port=$(python3 -c 'import socket; s=socket.socket(socket.AF_INET, socket.SOCK_DGRAM); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# The outputs go through the mapping program (its round trip), and the stream input connects to
# the plug-in by the name it announces.
printf '<?xml version="1.0"?>\n<MORVANE_preferences><DATA OSCPORT="%s" DISPLAYOUTPUTMODE="1" VSTHOST="ZentilConnect %s" VSTAUDIO="1"/></MORVANE_preferences>\n' \
    "$port" "$(hostname)" >"$home/config/Morvane/Morvane_preferences.xml"
python3 "$helper" project "$demo" "$project" || exit 2

source "$root/scripts/private-display.sh"
start_private_display "$home" -screen 0 1400x900x24 -screen 1 640x480x24 \
    || { echo "soak: Xvfb did not start" >&2; exit 2; }

MRV_MIDI_BACKEND=virtual MRV_MIDI_VIRTUAL_FEED=$feed "$program" "$project" >"$home/program.txt" 2>&1 &
app=$!
pids=("$app" "${pids[@]}")

wait_log() { # PATTERN SECONDS
    for _ in $(seq $(( $2 * 4 ))); do
        grep -q "$1" "$log" 2>/dev/null && return 0
        kill -0 "$app" 2>/dev/null || return 1
        sleep 0.25
    done
    return 1
}
wait_log "Soak.lx opened" 90 && wait_log "First frame on the output" 60 \
    && wait_log "OSC: listening on port $port" 30 \
    || { echo "soak: the program did not open the project" >&2; tail -n 20 "$log" "$home/program.txt" >&2; exit 2; }

# The plug-in's host, streaming from now on; the program connects once it hears its announcement.
"$streamer" >"$home/vststream.txt" 2>&1 &
streamer_pid=$!
pids+=("$streamer_pid")
stream_opened() { python3 "$helper" count "$log" 'Network stream: Open Connection with'; }
closing='Network stream: (Connection is closed|peer closed|connection error)'
stream_closed() { python3 "$helper" count "$log" "$closing"; }
closings_told=0
# The log's lines of the stream's closings not printed yet, with their times.
tell_closings() {
    local lines
    lines=$(grep -E "$closing" "$log" 2>/dev/null)
    [ -n "$lines" ] || return 0
    tail -n +$((closings_told + 1)) <<<"$lines" | sed 's/^/soak: the stream closed: /' >&2
    closings_told=$(wc -l <<<"$lines")
}
# "N -> what it is open on" for each of the program's fds.
fd_targets() { for f in /proc/$app/fd/*; do echo "${f##*/} -> $(readlink "$f" 2>/dev/null)"; done | sort; }
wait_log "Network stream: Open Connection with" 30 \
    || { echo "soak: the program did not connect to the plug-in's stream" >&2; tail -5 "$home/vststream.txt" >&2; exit 2; }

triggers() { python3 "$helper" count "$log" 'Cell [0-9]+ of bank 1 triggered'; }
saves() { python3 "$helper" count "$log" 'Project saved to '; }
window() { xdotool search --onlyvisible --pid "$app" 2>/dev/null | head -1; }
# "STATE START" of process PID (START: when it started, in clock ticks since boot); nothing when
# there is none.
proc_state() {
    local stat
    [ -n "$1" ] && stat=$(cat /proc/"$1"/stat 2>/dev/null) || return 0
    stat=${stat##*) }
    set -- $stat
    echo "$1 ${20}"
}
# True while the process PID that started at START runs: one that ended is gone or a zombie, and
# on a busy machine its number soon belongs to another process (which is never killed for it).
process_runs() {
    local now
    now=$(proc_state "$1")
    [ -n "$now" ] && [ -n "$2" ] && [ "${now% *}" != Z ] && [ "${now#* }" = "$2" ]
}
mapper_log=$home/state/Zentil/Tessaplanar/log.txt
mapping_sent=0 mapping_ok=0
# One round trip with the mapping program: View > "Edit in Tessaplanar" (the menu's tenth entry),
# the link connects, Ctrl+Q on Tessaplanar's window, which ends it; Morvane runs on. True when
# all of it happened.
round_trip() {
    local connected bar x y w mapper
    connected=$(python3 "$helper" count "$log" 'IPC: Connected to Tessaplanar!')
    bar=$(grep -o 'menu bar at \[x:-\?[0-9]*, y:-\?[0-9]*, w:[0-9]*, h:[0-9]*\]' "$log" | tail -1)
    [[ $bar =~ x:(-?[0-9]+),\ y:(-?[0-9]+),\ w:([0-9]+),\ h:([0-9]+) ]] || return 1
    x=$(( BASH_REMATCH[1] + 156 )) y=$(( BASH_REMATCH[2] + BASH_REMATCH[4] / 2 ))
    w=$(window)
    [ -n "$w" ] && xdotool windowactivate "$w" sleep 0.2 2>/dev/null
    xdotool mousemove $x $y sleep 0.3 click 1 sleep 0.8 mousemove $((x + 40)) $((y + 253)) sleep 0.3 click 1
    mapper=
    for _ in $(seq 300); do
        mapper=$(xdotool search --onlyvisible --name '^Zentil Tessaplanar$' 2>/dev/null | head -1)
        [ -n "$mapper" ] && break
        sleep 0.1
    done
    [ -n "$mapper" ] || { echo "soak: no Tessaplanar window" >&2; return 1; }
    for _ in $(seq 240); do
        [ "$(python3 "$helper" count "$log" 'IPC: Connected to Tessaplanar!')" -gt "$connected" ] && break
        sleep 0.25
    done
    [ "$(python3 "$helper" count "$log" 'IPC: Connected to Tessaplanar!')" -gt "$connected" ] \
        || { echo "soak: the mapping program did not connect" >&2; return 1; }
    sleep 3
    local mpid mstart
    mpid=$(xdotool getwindowpid "$mapper" 2>/dev/null)
    mstart=$(proc_state "$mpid")
    mstart=${mstart#* }
    for _ in 1 2 3 4 5; do
        xdotool windowactivate --sync "$mapper" windowfocus --sync "$mapper" key --clearmodifiers ctrl+q 2>/dev/null
        for _ in $(seq 40); do
            process_runs "$mpid" "$mstart" || break 2
            sleep 0.1
        done
    done
    if process_runs "$mpid" "$mstart"; then
        echo "soak: Tessaplanar did not end at Ctrl+Q" >&2; kill -9 "$mpid"; return 1
    fi
    kill -0 "$app" 2>/dev/null
}

# A trigger sent in the first moment after the output starts can come before the project's cells
# are ready: the bench measures the running program, so it starts a few seconds later.
sleep 5
sent=$(triggers) # whatever the start-up triggered itself
saves_sent=0 saves_ok=0 save_due=0 save_before= save_sent_at=0 save_pending=0 save_most_ms=0
osc=0 midi=0
fail=0
fds0=0 own0=0 own_most=0 workers_most=0 max_workers=16
rss_series=() threads_series=() rss_looks=()
start=$(date +%s%N)
next_osc=$start next_midi=$start next_save=$((start + 30000000000)) next_minute=$((start + 60000000000))
next_look=$((start + 5000000000))
mapping_s=${MAPPING_S:-300}
next_mapping=$((start + 90000000000))
minute=0
# A trigger logs when it fades a cell in; one on a cell that plays fades it out. So each trigger
# is a press and a release (live mode: the release fades the cell out). OSC plays the cells 1-12
# in turn, MIDI the notes 12-15 (the cells 13-16).
while [ $minute -lt "$minutes" ]; do
    now=$(date +%s%N)
    if [ "$now" -ge "$next_osc" ]; then
        # The program reads a mapped value once a frame: a release sent with its press could be
        # read as no change, so the last cell's release goes with the next cell's press.
        [ $osc -gt 0 ] && oscsend 127.0.0.1 "$port" "/soak/$(( (osc - 1) % 12 + 1 ))" f 0.0
        oscsend 127.0.0.1 "$port" "/soak/$(( osc % 12 + 1 ))" f 1.0 && sent=$((sent + 1))
        osc=$((osc + 1))
        # Behind (a save's or a round trip's xdotool held the loop): no burst to catch up, which
        # would put several presses and releases of a button into one of the program's ticks.
        next_osc=$((next_osc + osc_ms * 1000000))
        [ "$next_osc" -lt "$now" ] && next_osc=$((now + osc_ms * 1000000))
    fi
    if [ "$now" -ge "$next_midi" ]; then
        [ $midi -gt 0 ] && printf '80 %02x 00\n' $(( 12 + (midi - 1) % 4 )) >>"$feed"
        printf '90 %02x 7f\n' $(( 12 + midi % 4 )) >>"$feed"
        sent=$((sent + 1)) midi=$((midi + 1))
        next_midi=$((next_midi + 1000000000))
        [ "$next_midi" -lt "$now" ] && next_midi=$((now + 1000000000))
    fi
    if [ "$now" -ge "$next_save" ]; then
        [ "$save_pending" -gt 0 ] && echo "soak: save $saves_sent not written before the next one" >&2
        save_before=$(stat -c %y "$project" 2>/dev/null) save_sent_at=$now save_pending=1
        w=$(window)
        [ -n "$w" ] && xdotool windowactivate "$w" sleep 0.2 key --clearmodifiers ctrl+s 2>/dev/null
        saves_sent=$((saves_sent + 1))
        save_due=$((now + 10000000000))
        next_save=$((next_save + 30000000000))
    fi
    if [ "$now" -ge "$next_mapping" ] && [ "$save_due" -eq 0 ]; then
        mapping_sent=$((mapping_sent + 1))
        round_trip && mapping_ok=$((mapping_ok + 1))
        next_mapping=$((next_mapping + mapping_s * 1000000000))
        # The triggers and saves due meanwhile go on from now.
        now=$(date +%s%N)
        next_osc=$now next_midi=$now
        [ "$next_save" -lt "$now" ] && next_save=$now
    fi
    # A save counts once the file's time changed within 10 s (here) and its log line is there (at
    # the end). A late one is watched until the next save, to tell when it came.
    if [ "$save_pending" -gt 0 ]; then
        if [ "$(stat -c %y "$project" 2>/dev/null)" != "$save_before" ]; then
            took=$(( ($(date +%s%N) - save_sent_at) / 1000000 ))
            [ "$took" -gt "$save_most_ms" ] && save_most_ms=$took
            if [ "$save_due" -gt 0 ]; then
                saves_ok=$((saves_ok + 1))
            else
                echo "soak: save $saves_sent written $((took / 1000)).$(( took % 1000 / 100 )) s after its Ctrl+S" >&2
            fi
            save_due=0 save_pending=0
        elif [ "$save_due" -gt 0 ] && [ "$now" -ge "$save_due" ]; then
            echo "soak: save $saves_sent not written within 10 s" >&2
            save_due=0
        fi
    fi
    if [ "$now" -ge "$next_look" ]; then
        rss_looks+=("$(awk '/^VmRSS/ {print $2}' /proc/$app/status 2>/dev/null)")
        next_look=$((next_look + 5000000000))
        [ "$next_look" -lt "$now" ] && next_look=$((now + 5000000000))
    fi
    if [ "$now" -ge "$next_minute" ]; then
        minute=$((minute + 1))
        if ! kill -0 "$app" 2>/dev/null; then echo "soak: the program ended" >&2; fail=1; break; fi
        rss_looks+=("$(awk '/^VmRSS/ {print $2}' /proc/$app/status)")
        rss=$(printf '%s\n' "${rss_looks[@]}" | grep -x '[0-9]\+' | sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
        rss_looks=()
        # The fewest of a few looks here too: a save or a movie's open runs a short-lived thread.
        # Each look counts the threads and the source workers among them.
        looks=$(for _ in 1 2 3 4 5; do
            cat /proc/$app/task/*/comm 2>/dev/null | awk '{n++} /^source [0-9]+$/ {w++} END {print n + 0, w + 0}'
            sleep 0.1
        done)
        threads=$(sort -n <<<"$looks" | head -1 | cut -d' ' -f1)
        workers=$(sort -n <<<"$looks" | head -1 | cut -d' ' -f2)
        own=$(awk '{print $1 - $2}' <<<"$looks" | sort -n | head -1)
        # The fewest of a few looks: a movie being opened as a cell swaps holds one more for a moment.
        fds=$(for _ in 1 2 3 4 5; do ls /proc/$app/fd | wc -l; sleep 0.1; done | sort -n | head -1)
        log_kb=$(( $(stat -c %s "$log") / 1024 ))
        got=$(triggers)
        stream=down
        [ "$(stream_opened)" -gt 0 ] && [ "$(stream_closed)" -eq 0 ] && stream=connected
        tell_closings
        save_s=$((save_most_ms / 1000)).$((save_most_ms % 1000 / 100))
        save_most_ms=0
        echo "minute=$minute rss_mb=$((rss / 1024)) fds=$fds threads=$threads source_threads=$workers log_kb=$log_kb triggers_ok=$got/$sent saves_ok=$saves_ok/$saves_sent save_s=$save_s stream=$stream mapping_ok=$mapping_ok/$mapping_sent"
        if [ $minute -ge 2 ] || [ "$minutes" -lt 2 ]; then
            rss_series+=("$((rss / 1024))") threads_series+=("$threads")
            if [ ${#rss_series[@]} -eq 1 ]; then
                fds0=$fds own0=$own fd_list0=$(fd_targets)
            else
                if [ "$fds" -gt "$fds0" ]; then
                    echo "soak: fds grew from $fds0 to $fds; open now and not then:" >&2
                    comm -13 <(printf '%s\n' "$fd_list0") <(fd_targets) | sed 's/^/soak:   fd /' >&2
                    fail=1
                fi
                [ "$own" -gt "$own0" ] && { echo "soak: the program's own threads grew from $own0 to $own" >&2; fail=1; }
            fi
            [ "$workers" -gt "$max_workers" ] && { echo "soak: $workers source workers, more than $max_workers" >&2; fail=1; }
            [ "$own" -gt "$own_most" ] && own_most=$own
            [ "$workers" -gt "$workers_most" ] && workers_most=$workers
        fi
        next_minute=$((next_minute + 60000000000))
    fi
    sleep 0.01
done
[ "$save_due" -gt 0 ] && sleep 3 && [ "$(stat -c %y "$project" 2>/dev/null)" != "$save_before" ] \
    && saves_ok=$((saves_ok + 1))
tell_closings

# The OSC lines between them keep the log from folding the save lines; the last triggers may
# still be on their way.
for _ in $(seq 20); do [ "$(triggers)" -ge "$sent" ] && break; sleep 0.25; done
if kill -0 "$app" 2>/dev/null; then
    # A session's end closes the program with SIGTERM: it should end within 20 s.
    kill -TERM "$app"
    for _ in $(seq 40); do kill -0 "$app" 2>/dev/null || break; sleep 0.5; done
    if kill -0 "$app" 2>/dev/null; then
        echo "soak: the program did not end within 20 s of SIGTERM" >&2; fail=1
    else
        wait "$app"; status=$?
        [ $status -ne 0 ] && { echo "soak: the program ended with status $status at SIGTERM" >&2; fail=1; }
    fi
else
    echo "soak: the program ended" >&2; fail=1
fi
if [ ${#rss_series[@]} -gt 0 ]; then
    read -r rss_first rss_last rss_growth rss_slope < <(python3 "$helper" trend "${rss_series[@]}")
    n=${#rss_series[@]}
    w=$(( n < 5 ? n : 5 ))
    first_min=$(printf '%s\n' "${threads_series[@]:0:w}" | sort -n | head -1)
    last_min=$(printf '%s\n' "${threads_series[@]:n-w}" | sort -n | head -1)
    base=$(( minutes < 2 ? 1 : 2 ))
    echo "bounds: rss_mb median of minutes $base-$((base + w - 1)) $rss_first, of minutes $((base + n - w))-$((base + n - 1)) $rss_last (${rss_growth} %, bound 5 %), slope ${rss_slope} % per 30 minutes; own threads $own0 at minute $base, most $own_most; source workers most $workers_most (bound $max_workers); threads fewest $first_min, then $last_min"
    if python3 -c "import sys; sys.exit(0 if float(sys.argv[1]) > 5 else 1)" "$rss_growth"; then
        echo "soak: RSS grew by $rss_growth % (median of the last five minutes against the first five)" >&2; fail=1
    fi
fi
stream_lost=$(stream_closed)
kill -TERM "$streamer_pid" 2>/dev/null
got=$(triggers)
logged_saves=$(saves)
midi_got=$(python3 "$helper" count "$log" 'Cell 1[3-6] of bank 1 triggered')
echo "end: triggers_ok=$got/$sent (midi $midi_got/$midi) saves_ok=$saves_ok/$saves_sent saves_logged=$logged_saves stream_opened=$(stream_opened) stream_closed=$stream_lost mapping_ok=$mapping_ok/$mapping_sent"
if [ "$(stream_opened)" -lt 1 ] || [ "$stream_lost" -gt 0 ]; then echo "soak: the plug-in's stream was lost" >&2; fail=1; fi
if [ "$mapping_ok" -lt "$mapping_sent" ]; then echo "soak: $((mapping_sent - mapping_ok)) of $mapping_sent mapping round trips failed" >&2; fail=1; fi
if [ "$got" -lt "$sent" ]; then echo "soak: $((sent - got)) of $sent triggers lost" >&2; fail=1; fi
if [ "$saves_ok" -lt "$saves_sent" ] || [ "$logged_saves" -lt "$saves_sent" ]; then
    echo "soak: of $saves_sent saves, $saves_ok written and $logged_saves logged" >&2; fail=1
fi
[ $fail -eq 0 ] && echo "soak: passed ($osc OSC, $midi MIDI triggers, $saves_sent saves, $mapping_sent mapping round trips, the plug-in streaming throughout)"
exit $fail
