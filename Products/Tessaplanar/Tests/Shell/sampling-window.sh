#!/usr/bin/env bash
# The sampling editor and the inspectors in the program as a user starts it, on a private X server of
# two screens (the window on the first, a 1920 x 1080 projector on the second), with a window manager
# and a fresh home. It checks that the identify button shows a shaped identifier on each display for
# three seconds, that a picture file dragged from another program onto the sampling view becomes the
# picture the surfaces take, that dragging a crop handle in the sampling view changes what the
# projector shows, and that typing 960 into the output width box of the 1920-wide group halves the
# surface in one undo step.
#   sampling-window.sh PROGRAM DRAGSOURCE WORK_FOLDER
set -uo pipefail
# A /dev/shm of its own: the companion link's segment has one fixed name.
if [ -z "${TQ_WINDOWTEST_OWN_SHM:-}" ] && command -v unshare >/dev/null; then
    exec unshare -rm env TQ_WINDOWTEST_OWN_SHM=1 bash -c 'mount -t tmpfs tmpfs /dev/shm && exec bash "$0" "$@"' \
        "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
dragsource=$2
set -- "$1" "$3"
# The private X server (the window's screen and the projector), window manager and home; fail,
# start and quit. The program counts as started once the engine has shown a frame.
export TQ_WINDOWTEST_SCREENS="1280x800x24 1920x1080x24"
export TQ_WINDOWTEST_READY="EngineAdapter: first frame presented"
source "$here/window-session.sh"
server=":$(head -n1 "$work/display")"
source=
trap '[ -n "$source" ] && kill "$source" 2>/dev/null; cleanup' EXIT

# The picture: four quadrants, red top left, green top right, blue bottom left, yellow bottom right.
convert -size 200x100 xc:'#ff0000' xc:'#00ff00' +append \( -size 200x100 xc:'#0000ff' xc:'#ffff00' +append \) \
    -append "$work/quadrants.png" || fail "no picture"

start 1
sleep 1
# The window's client origin: the form lays its controls out at fixed places from there.
eval "$(xwininfo -id "$window" | awk '/Absolute upper-left X/ {print "ox=" $4} /Absolute upper-left Y/ {print "oy=" $4}')"
click() { xdotool mousemove $((ox + $1)) $((oy + $2)) sleep 0.2 click 1 sleep 0.3; }

# The colour of a screen pixel ("r g b").
pixel() { # SCREEN X Y (a screenshot that comes back empty is taken again)
    local got=
    for _ in 1 2 3; do
        got=$(DISPLAY="$server.$1" import -window root -depth 8 -crop "1x1+$2+$3" txt:- 2>>"$work/import.txt" |
            sed -n 2p | sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+).*/\1 \2 \3/')
        [ -n "$got" ] && break
        sleep 0.3
    done
    echo "$got"
}
is() { # SCREEN X Y "R G B": within 40 of the colour on each channel
    local got
    got=$(pixel "$1" "$2" "$3")
    python3 -c 'import sys; g=list(map(int,sys.argv[1].split())); w=list(map(int,sys.argv[2].split())); sys.exit(0 if len(g)==3 and all(abs(a-b)<=40 for a,b in zip(g,w)) else 1)' "$got" "$4"
}

overlays() { # SCREEN SIZE: ids of the program's windows as large as the screen's display
    DISPLAY="$server.$1" xwininfo -root -tree | awk -v want=" $2 " 'index($0, want) && index($0, "\"Tessaplanar\"") {print $1}'
}
# 1. The identify button ("i" of the setup panel): an identifier on each display, shaped to its
# letters, gone after three seconds.
click 25 140
for _ in $(seq 20); do
    [ -n "$(overlays 0 1280x800+0+0)" ] && [ -n "$(overlays 1 1920x1080+0+0)" ] && break
    sleep 0.1
done
sleep 0.3
for screen in 0 1; do
    size=$([ "$screen" = 0 ] && echo "1280x800+0+0" || echo "1920x1080+0+0")
    ids=$(overlays "$screen" "$size")
    shaped=
    for id in $ids; do
        DISPLAY="$server.$screen" xwininfo -shape -id "$id" >"$work/shape-$screen.txt" 2>&1
        # A shaped window: its shape (the letters) is smaller than the window.
        extents=$(sed -n -E 's/.*Window shape extents: *([0-9]+x[0-9]+).*/\1/p' "$work/shape-$screen.txt")
        [ -n "$extents" ] && [ "$extents" != "${size%%+*}" ] && shaped=$id && echo "screen $screen: identifier shaped $extents"
    done
    [ -n "$shaped" ] || fail "no shaped identifier on screen $screen (windows: $ids)"
    DISPLAY="$server.$screen" import -window root -depth 8 "$work/identify-$screen.ppm"
    convert "$work/identify-$screen.ppm" "$work/identify-$screen.png"
    python3 - "$work/identify-$screen.ppm" <<'PY' || fail "no identifier letters on screen $screen (see identify-$screen.png)"
import sys
data = open(sys.argv[1], "rb").read()
magic, size, depth, px = data.split(b"\n", 3)
w, h = map(int, size.split())
n = sum(1 for i in range(0, len(px), 3 * 7) if abs(px[i] - 91) < 12 and abs(px[i + 1] - 189) < 12 and abs(px[i + 2] - 211) < 12)
print("identifier pixels (1 in 7):", n)
sys.exit(0 if n * 7 > w * h // 50 else 1)
PY
done
sleep 3
for screen in 0 1; do
    size=$([ "$screen" = 0 ] && echo "1280x800+0+0" || echo "1920x1080+0+0")
    for id in $(overlays "$screen" "$size"); do
        DISPLAY="$server.$screen" xwininfo -shape -id "$id" 2>/dev/null | grep -q "IsViewable" &&
            DISPLAY="$server.$screen" xwininfo -shape -id "$id" 2>/dev/null | grep -q "Window shape extents" &&
            fail "the identifier on screen $screen is still there after three seconds"
    done
done

# 2. The crop pane (the tool bar's crop button), the surface selected (Select All on the editor).
click 60 44
click 602 568
xdotool key ctrl+a
sleep 0.8
# The two editor views are the window's native children, the sampling view the upper one.
xwininfo -id "$window" -tree >"$work/tree.txt"
read -r vx vy vw vh < <(awk '/children:/ {f=1; next} f && NF {split($(NF-1), g, /[x+]/); split($NF, a, /[+]/); print a[2], a[3], g[1], g[2]}' \
    "$work/tree.txt" | sort -k2 -n | head -n1)
[ -n "${vh:-}" ] || fail "no sampling view in the window"
echo "sampling view ${vw}x${vh} at $vx,$vy"
# Where an identity point of the picture (crop mode: the group's 1920 x 1080) lies on the screen:
# the picture is fitted into the view with a 20-pixel margin.
at() { # X Y (identity, -1..1, y up)
    python3 - "$vx" "$vy" "$vw" "$vh" "$1" "$2" <<'PY'
import sys
vx, vy, w, h = map(int, sys.argv[1:5]); x, y = map(float, sys.argv[5:7])
a, b = max(w - 20, 1), max(h - 20, 1); m = 1080 / 1920
hx, hy = (a * m / b, 1.0) if a * m > b else (1.0, b / (a * m))
hx *= 1 + 20 / a; hy *= 1 + 20 / b
print(round(vx + (x + hx) / (2 * hx) * w), round(vy + (hy - y) / (2 * hy) * h))
PY
}

# 3. The picture dragged from another program onto the sampling view: the surfaces take it.
"$dragsource" --at 1200 725 --files "$work/quadrants.png" >"$work/dragsource.txt" 2>&1 &
source=$!
said() { grep -q "$1" "$work/dragsource.txt"; }
for _ in $(seq 100); do said ready && break; sleep 0.1; done
said ready || fail "the drag source did not start"
read -r _ sx sy sw sh < <(grep -m1 ready "$work/dragsource.txt")
for _ in 1 2; do
    said pressed && break
    xdotool mousemove $((sx + sw / 2)) $((sy + sh / 2)) sleep 0.3 mousedown 1
    for _ in $(seq 20); do said pressed && break; sleep 0.1; done
    said pressed || xdotool mouseup 1
done
said pressed || fail "the drag did not start"
read -r tx ty < <(at 0 0)
for i in $(seq 120); do
    said "over copy" && break
    xdotool mousemove $((tx + i % 2 * 2)) "$ty" sleep 0.25
done
said "over copy" || fail "the sampling view does not take the file ($(cat "$work/dragsource.txt"))"
xdotool mouseup 1
for _ in $(seq 100); do said result && break; sleep 0.1; done
said "result copy" || fail "the drop was not taken ($(cat "$work/dragsource.txt"))"
source=
sleep 1.5
quadrants() { # SCREEN: the colours at the four quadrant centres of that screen's picture, as names
    local s=$1 out=
    shift
    while [ $# -gt 0 ]; do
        local name=other
        for c in "red:255 0 0" "green:0 255 0" "blue:0 0 255" "yellow:255 255 0"; do
            is "$s" "$1" "$2" "${c#*:}" && name=${c%%:*}
        done
        out="$out $name"
        shift 2
    done
    echo "${out# }"
}
read -r rx ry < <(at -0.5 0.5)
read -r gx gy < <(at 0.5 0.5)
read -r bx by < <(at -0.5 -0.5)
read -r yx yy < <(at 0.5 -0.5)
DISPLAY="$server.0" import -window root "$work/dropped.png" 2>>"$work/import.txt"
got=$(quadrants 0 "$rx" "$ry" "$gx" "$gy" "$bx" "$by" "$yx" "$yy")
[ "$got" = "red green blue yellow" ] || fail "the sampling view does not show the dropped picture: $got (see dropped.png)"

# 4. Fullscreen (the tool bar's display button): the projector shows the surface with the picture.
click 233 44
sleep 2
DISPLAY="$server.1" import -window root "$work/fullscreen.png"
got=$(quadrants 1 480 270 1440 270 480 810 1440 810)
[ "$got" = "red green blue yellow" ] || fail "the projector does not show the whole picture: $got (see fullscreen.png)"

# 5. The crop's top-right handle dragged to the picture's centre: the surface takes the bottom-left
# quarter, so the projector shows only blue.
read -r hx hy < <(at 1 1)
xdotool mousemove "$hx" "$hy" sleep 0.3 mousedown 1 sleep 0.2
for f in 0.25 0.5 0.75 1; do
    read -r mx my < <(at "$(python3 -c "print(1 - $f)")" "$(python3 -c "print(1 - $f)")")
    xdotool mousemove "$mx" "$my" sleep 0.2
done
xdotool mouseup 1
sleep 1.5
DISPLAY="$server.1" import -window root "$work/cropped.png" 2>"$work/import.txt"
got=$(quadrants 1 480 270 1440 270 480 810 1440 810)
[ "$got" = "blue blue blue blue" ] || fail "the crop did not change what the projector shows: $got (see cropped.png)"

# 6. 960 typed into the output width box of the 1920-wide group: half the width, one undo step.
click 917 569
xdotool key ctrl+a sleep 0.2 type --delay 150 960
xdotool key Return
sleep 1
DISPLAY="$server.0" import -window root "$work/typed.png"
DISPLAY="$server.1" import -window root "$work/halved.png"
# The surface keeps its centre: the projector shows it from 480 to 1440 (the crop's blue), black
# beside it (points off the centre lines the engine draws through a selected surface).
got=$(quadrants 1 240 500 900 500 1700 500)
[ "$got" = "other blue other" ] || fail "960 pixels of 1920 did not halve the surface: $got (see halved.png)"
is 1 240 500 "0 0 0" || fail "beside the halved surface the projector is not black (see halved.png)"
# Away from the box (its own line edit would take Ctrl+Z), onto the output editor's view; one undo
# brings the whole width back.
click 602 568
sleep 0.5
xdotool windowactivate --sync "$window" >/dev/null 2>&1
xdotool key --clearmodifiers ctrl+z
sleep 1
DISPLAY="$server.1" import -window root "$work/undone.png"
got=$(quadrants 1 240 500 900 500 1700 500)
[ "$got" = "blue blue blue" ] || fail "one undo did not bring the whole width back: $got (see undone.png)"

# Ctrl+Q saves the mapping: the whole width, the crop, the dropped picture among the sources.
quit "$window"
# The projector group's surface is the mapping's last one (the first is the window screen's group's).
last() { # TYPE ATTRIBUTE
    xmllint --xpath "string((//VIRTUAL_SCREEN[@TYPE=\"$1\"])[last()]/GEOMETRY/SIZE/@$2)" "$mapping"
}
[ "$(last Output WIDTH)" = "2" ] || fail "the saved surface is $(last Output WIDTH) wide, not the whole width"
# Within a pixel of the view (the handle was dragged to the picture's centre through whole pixels).
python3 -c 'import sys; v=list(map(float, sys.argv[1:])); sys.exit(0 if all(abs(a-b) < 0.02 for a,b in zip(v, [-0.5,-0.5,1,1])) else 1)' \
    "$(last Sampling X)" "$(last Sampling Y)" "$(last Sampling WIDTH)" "$(last Sampling HEIGHT)" ||
    fail "the saved crop is not the bottom-left quarter ($(last Sampling X) $(last Sampling Y) $(last Sampling WIDTH))"
grep -q "quadrants.png" "$mapping" || fail "the dropped picture is not among the mapping's sources"
echo "ok: identifiers, file drop, crop handle, width typed in one step"
