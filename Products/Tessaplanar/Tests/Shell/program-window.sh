#!/usr/bin/env bash
# The program as a user starts it: on a private X server with two screens (the window on the first,
# the second one a display of its own, which the window's centre would lie on were it on that
# screen), with a window manager and a fresh home. It checks that the
# window shows the output editor with the engine's picture of the second screen's group (a black
# canvas of that group's shape with the default surface's name drawn on it), that Ctrl+Q closes it
# and saves the mapping and the settings, that a second start loads that mapping, and that saving
# it again gives the same document.
#   program-window.sh PROGRAM WORK_FOLDER
set -uo pipefail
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

Xvfb -displayfd 5 -nolisten tcp -noreset +extension GLX +extension RANDR \
    -screen 0 1280x800x24 -screen 1 800x600x24 5>"$work/display" >/dev/null 2>&1 &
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

# Starts the program, waits for its window (its id in "window") and for the engine.
start() {
    HOME="$home" XDG_CONFIG_HOME= XDG_DATA_HOME= XDG_STATE_HOME= XDG_RUNTIME_DIR="$work" \
        "$program" >"$work/out-$1.txt" 2>&1 &
    app=$!
    local id=
    for _ in $(seq 300); do
        id=$(xdotool search --onlyvisible --name '^Zentil Tessaplanar$' 2>/dev/null | head -n1)
        [ -n "$id" ] && grep -q "Launched engine" "$log" 2>/dev/null && break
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

start 1
sleep 2
# The output editor's canvas on a screenshot (kept as NAME.png).
canvas() {
    import -window root -depth 8 "$work/screen.ppm" || fail "no screenshot"
    convert "$work/screen.ppm" "$work/$1.png"
    python3 - "$work/screen.ppm" 800 600 <<'EOF' || fail "the output editor does not show the engine's canvas (see $work/$1.png)"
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
if len(colours) < 20:
    sys.exit("nothing drawn on the canvas")
EOF
}

canvas screen
# File > New (Ctrl+N), answered OK: the engine stops, starts again on a new mapping and draws its
# default surface again.
xdotool windowactivate --sync "$window" >/dev/null 2>&1
xdotool key --clearmodifiers ctrl+n
sleep 1
xdotool key Return
sleep 2
kill -0 "$app" 2>/dev/null || fail "the program ended on a new mapping"
[ "$(grep -c "EngineAdapter: first frame presented" "$log")" -ge 2 ] ||
    fail "the engine did not draw again after a new mapping"
canvas new-mapping
quit "$window"
[ -f "$mapping" ] || fail "no mapping saved at $mapping"
head -c 30 "$mapping" | grep -q '^<TESSAPLANAR version="5.1">' || fail "the mapping does not start with its frame"
grep -q 'Default Surface' "$mapping" || fail "the default surface is not in the mapping"
grep -q 'GlobalFullScreen' "$settings" 2>/dev/null || fail "no settings at $settings"
cp "$mapping" "$work/first.xml"
mv "$log" "$work/log-1.txt"

# The order of the start-up steps, as the log names them.
previous=0
for step in "Initialized TQOutputManager" "Initialized preferences" "Initialized IPCManager" \
    "Initialized TQInputSourcePool" "Initialized TQMaskSourcePool" "Initialized EngineAdapter" \
    "Initialized EngineAdapterMessageGlue" "Initialized TQMonitorIdentifierController" \
    "Initialized GUI" "Default Fullscreen Surfaces" "Launched engine"; do
    line=$(grep -n -m1 "$step\$" "$work/log-1.txt" | cut -d: -f1)
    [ -n "$line" ] || fail "the log does not say \"$step\""
    [ "$line" -gt "$previous" ] || fail "\"$step\" comes too early"
    previous=$line
done

start 2
grep -q "Load current mapping" "$log" || fail "the second start did not load the mapping"
quit "$window"
# A display output gets a new id whenever a group is read back (the saved one is for reference).
canonical() {
    xmllint --c14n "$1" | sed -E 's/(<OUTPUT ADAPTER_OUTPUT_ID="[^"]*" GPUName="[^"]*") ID="[0-9]+"/\1/'
}
canonical "$work/first.xml" >"$work/first.c14n" || fail "the first mapping is not XML"
canonical "$mapping" >"$work/second.c14n" || fail "the second mapping is not XML"
grep -q "<OUTPUT ADAPTER_OUTPUT_ID" "$work/first.c14n" || fail "no display outputs in the mapping"
cmp -s "$work/first.c14n" "$work/second.c14n" || {
    diff "$work/first.c14n" "$work/second.c14n" | head -n 20 >&2
    fail "loading and saving again changed the mapping"
}

# Edit > Select All (Ctrl+A) and Delete (Backspace) on the editor's group, then Undo (Ctrl+Z): the
# mapping keeps its surface; the same without Undo saves the mapping without it.
surfaces() { grep -o '<VIRTUAL_SCREEN ' "$mapping" | wc -l; }
before=$(surfaces)
[ "$before" -gt 0 ] || fail "no surface in the mapping"
edit() {
    xdotool windowactivate --sync "$window" >/dev/null 2>&1
    for key in "$@"; do
        xdotool key --clearmodifiers "$key"
        sleep 0.5
    done
}
start 3
edit ctrl+a BackSpace ctrl+z
quit "$window"
[ "$(surfaces)" -eq "$before" ] || fail "Undo did not bring the deleted surface back"
start 4
edit ctrl+a BackSpace
quit "$window"
[ "$(surfaces)" -lt "$before" ] || fail "Select All and Delete left the surfaces in the mapping"
echo "ok: window, canvas, quit, mapping saved and loaded again, surfaces deleted and brought back"
