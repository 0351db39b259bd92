#!/usr/bin/env bash
# Sourced by the window tests: the program as a user starts it, on a private X server with two
# screens (the window on the first, the second one a display of its own; TQ_WINDOWTEST_SCREENS gives
# others), a window manager, a fresh
# home and a /dev/shm of its own. Sets program, work, home, mapping, log, settings; offers fail,
# start, quit and canvas. The caller passes PROGRAM WORK_FOLDER.
# A /dev/shm of its own: the companion link's segment has one fixed name, and other programs on the
# machine (tests running beside this one) must neither meet this one nor be met.
if [ -z "${TQ_WINDOWTEST_OWN_SHM:-}" ] && command -v unshare >/dev/null; then
    exec unshare -rm env TQ_WINDOWTEST_OWN_SHM=1 bash -c 'mount -t tmpfs tmpfs /dev/shm && exec bash "$0" "$@"' \
        "$0" "$@"
fi
program=$1
work=$2
rm -rf "$work"
mkdir -p "$work/home"
home="$work/home"
mapping="$home/.local/share/Zentil/Morvane/Tessaplanar/Mapping.xml"
log="$home/.local/state/Zentil/Tessaplanar/log.txt"
settings="$home/.config/Zentil/TessaplanarMRV.ini"

fail() {
    echo "FAIL: $*" >&2
    [ -f "$log" ] && tail -n 30 "$log" >&2
    exit 1
}

# The screens: TQ_WINDOWTEST_SCREENS (sizes, the first one the window's) or two.
screens=()
n=0
for size in ${TQ_WINDOWTEST_SCREENS:-1280x800x24 800x600x24}; do
    screens+=(-screen "$n" "$size")
    n=$((n + 1))
done
Xvfb -displayfd 5 -nolisten tcp -noreset +extension GLX +extension RANDR \
    "${screens[@]}" 5>"$work/display" >/dev/null 2>&1 &
xvfb=$!
wm=
app=
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
}
trap cleanup EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "no X server"
export DISPLAY=":$(head -n1 "$work/display").0"
HOME="$home" openbox >/dev/null 2>&1 &
wm=$!
sleep 0.5

# Starts the program, waits for its window (its id in "window") and for the engine (its log line
# TQ_WINDOWTEST_READY, by default "Launched engine").
start() {
    HOME="$home" XDG_CONFIG_HOME= XDG_DATA_HOME= XDG_STATE_HOME= XDG_RUNTIME_DIR="$work" \
        "$program" >"$work/out-$1.txt" 2>&1 &
    app=$!
    local id=
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name '^Zentil Tessaplanar$' 2>/dev/null | head -n1)
        [ -n "$id" ] && grep -q "${TQ_WINDOWTEST_READY:-Launched engine}" "$log" 2>/dev/null && break
        kill -0 "$app" 2>/dev/null || fail "the program ended at start ($(cat "$work/out-$1.txt" | tail -n 5))"
        sleep 0.1
    done
    [ -n "$id" ] || fail "no window"
    window=$id
}

# Ctrl+Q on the window; the program must end by itself with status 0.
quit() {
    # The key goes to the focused window; focus can come late, so the key is given again.
    for _ in 1 2 3 4 5; do
        xdotool windowactivate --sync "$1" >/dev/null 2>&1
        xdotool windowfocus --sync "$1" >/dev/null 2>&1
        xdotool key --clearmodifiers ctrl+q
        for _ in $(seq 40); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
        kill -0 "$app" 2>/dev/null || break
    done
    kill -0 "$app" 2>/dev/null && fail "Ctrl+Q did not close the program"
    wait "$app"
    local rc=$?
    app=
    [ "$rc" -eq 0 ] || fail "the program ended with status $rc"
}

# The output editor's canvas on a screenshot (kept as NAME.png), of the shape W x H (800 x 600),
# with at least MIN colours drawn on it (20; 0 for an empty canvas).
canvas() {
    import -window root -depth 8 "$work/screen.ppm" || fail "no screenshot"
    convert "$work/screen.ppm" "$work/$1.png"
    python3 - "$work/screen.ppm" "${2:-800}" "${3:-600}" "${4:-20}" <<'EOF' || fail "the output editor does not show the engine's canvas (see $work/$1.png)"
import sys
# The output editor clears its view to the margin colour and draws the group's canvas in it: the
# widest stretch framed by margin on both sides is the canvas, of the group's shape (800 x 600),
# with the source's picture and the default surface's name on it.
MARGIN = (51, 58, 67)
data = open(sys.argv[1], "rb").read()
magic, size, depth, px = data.split(b"\n", 3)
w, h = map(int, size.split())
def colour(x, y):
    i = 3 * (y * w + x)
    return tuple(px[i:i + 3])
def framed_run(line, length, at):
    # The longest run of non-margin values with margin on both sides.
    best, start = (0, 0), None
    for i in range(length):
        m = at(line, i) == MARGIN
        if m and start is not None and i - start > best[1]:
            best = (start, i - start)
        start = i + 1 if m else start
    return best
best = (0, 0, 0)
for y in range(0, h, 3):
    x, n = framed_run(y, w, lambda line, i: colour(i, line))
    if n > best[2]:
        best = (x, y, n)
x0, y0, width = best
if width < 200:
    sys.exit("no canvas: widest framed stretch %d" % width)
top, height = framed_run(x0 + width // 2, h, lambda line, i: colour(line, i))
ratio = width / height if height else 0
want = int(sys.argv[2]) / int(sys.argv[3])
print("canvas %dx%d at %d,%d, ratio %.3f (group %.3f)" % (width, height, x0, top, ratio, want))
if abs(ratio - want) > 0.05:
    sys.exit("the canvas does not have the group's shape")
colours = {colour(x, y) for y in range(top + 2, top + height - 2, 3) for x in range(x0 + 2, x0 + width - 2, 3)}
print("colours on the canvas: %d" % len(colours))
if len(colours) < int(sys.argv[4]):
    sys.exit("nothing drawn on the canvas")
EOF
}

# Places are given on the screen as the window manager puts the window (its geometry then reads
# 69,52); a window put elsewhere moves them with it.
origin() { eval "$(xdotool getwindowgeometry --shell "$window")"; ox=$((X - 69)); oy=$((Y - 52)); }
at() { xdotool mousemove --sync $((ox + $1)) $((oy + $2)); }
click() { at "$1" "$2"; sleep 0.2; xdotool click "${3:-1}"; sleep 0.4; }
# Waits up to ten seconds for a window of the title (its id in "box"), then gives it the key.
answer() {
    box=
    for _ in $(seq 100); do
        box=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
        [ -n "$box" ] && break
        sleep 0.1
    done
    [ -n "$box" ] || fail "no window \"$1\""
    xdotool windowactivate --sync "$box" >/dev/null 2>&1
    xdotool key --clearmodifiers "$2"
}
keys() {
    xdotool windowactivate --sync "$window" >/dev/null 2>&1
    for key in "$@"; do xdotool key --clearmodifiers "$key"; sleep 0.4; done
}
shot() { import -window root -depth 8 "$work/$1.png"; }
# The tree's rows from y 269, 40 pixels apart, read off a new screenshot, one letter a row: "r" a
# group row, "b" an indented row (an output or a surface) or no row (at x 115 such a row shows the
# tree's background, as the empty area below the rows does), "s" and "S" a selected group row or
# indented row (blue at x 250).
tree_rows() {
    # The pointer off the tree: a hovered row looks like a selected one.
    at 660 700
    sleep 0.3
    shot rows
    python3 - "$work/rows.png" $((ox + 115)) $((ox + 250)) $((oy + 269)) $((oy + 740)) "${1:-8}" <<'PY'
import subprocess, sys
png, x, inner, first, empty, count = sys.argv[1], *map(int, sys.argv[2:])
def column(at, y, n):
    return subprocess.run(["convert", png, "-crop", "1x%d+%d+%d" % (n, at, y), "rgb:-"], capture_output=True,
                          check=True).stdout
edge, middle, bg = column(x, first, 40 * count), column(inner, first, 40 * count), column(x, empty, 1)
out = ""
for row in range(count):
    indented = edge[120 * row:120 * row + 3] == bg
    p = middle[120 * row:120 * row + 3]
    selected = p[2] > p[0] + 60
    out += ("S" if indented else "s") if selected else ("b" if indented else "r")
print(out)
PY
}
