#!/usr/bin/env bash
# Display modes and display changes in the started program, on a private X server of two screens
# whose second display also lists a 640 x 480 mode (added through RandR, as a driver lists it):
# - the second screen's group asks for 640 x 480: Fullscreen (Ctrl+F) switches that display to it,
#   leaving fullscreen switches it back, and so does quitting while fullscreen (read back with
#   xrandr); the fullscreen output covers the switched display and shows the engine's picture;
# - a display changed from outside while the program runs (another mode set through RandR) is
#   taken in: the output manager rebuilds its layout, the engine starts again in the mode it had,
#   and a fullscreen output that asks for its own mode gets it back.
#   display-window.sh PROGRAM TQDISPLAYS WORK_FOLDER
set -uo pipefail
# A /dev/shm of its own first (the session does it too, but would drop the third argument).
if [ -z "${TQ_WINDOWTEST_OWN_SHM:-}" ] && command -v unshare >/dev/null; then
    exec unshare -rm env TQ_WINDOWTEST_OWN_SHM=1 bash -c 'mount -t tmpfs tmpfs /dev/shm && exec bash "$0" "$@"' \
        "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
tqdisplays=$2
set -- "$1" "$3"
# The private X server, window manager, home and /dev/shm; fail, start and quit.
source "$here/window-session.sh"
number=$(head -n1 "$work/display")
second=":$number.1"

# The mode the second display lists for as long as the adder runs.
DISPLAY=$second "$tqdisplays" --add-mode 640x480 1 >"$work/add-mode.txt" 2>&1 &
adder=$!
trap 'kill $adder 2>/dev/null; cleanup' EXIT
for _ in $(seq 50); do grep -q "added to display" "$work/add-mode.txt" && break; sleep 0.1; done
grep -q "added to display .*: done" "$work/add-mode.txt" || fail "no 640x480 mode on the second display"
display=$(sed -n 's/^mode .* added to display \([0-9]*\): done/\1/p' "$work/add-mode.txt")

# The second display's current mode as the X server reports it ("800x600").
mode() { DISPLAY=$second xrandr --screen 1 -q | sed -n 's/^screen connected \([0-9]*x[0-9]*\)+.*/\1/p'; }
[ "$(mode)" = 800x600 ] || fail "the second display does not start at 800x600: $(mode)"
wait_mode() { # MODE: up to 10 s
    for _ in $(seq 100); do [ "$(mode)" = "$1" ] && return 0; sleep 0.1; done
    return 1
}

# A first start writes the mapping; the second display's group then asks for 640 x 480 at 60 Hz.
start 1
sleep 1
quit "$window"
[ -f "$mapping" ] || fail "no mapping saved"
python3 - "$mapping" "$display" <<'EOF' || fail "the mapping has no group on the second display"
import sys
import xml.etree.ElementTree as ET
tree = ET.parse(sys.argv[1])
found = False
for group in tree.getroot().iter("OUTPUT_GROUP"):
    if any(o.get("ADAPTER_OUTPUT_ID") == sys.argv[2] for o in group.findall("OUTPUT")):
        r = group.find("GROUP_RESOLUTION")
        r.set("res_h", "640"), r.set("res_v", "480"), r.set("res_hz", "60"), r.set("usecustres", "0")
        r.set("scmode", "0")
        found = True
tree.write(sys.argv[1])
sys.exit(0 if found else 1)
EOF
mv "$log" "$work/log-1.txt"

start 2
sleep 1
[ "$(mode)" = 800x600 ] || fail "the display changed before fullscreen: $(mode)"
keys ctrl+f
wait_mode 640x480 || fail "fullscreen did not switch the display to 640x480: $(mode)"
grep -q "Renderer: display .* switched to 640x480" "$log" || fail "the log does not tell the switch"
sleep 2
# The fullscreen output covers the switched display and shows the engine's picture (the default
# surface's test card: many colours), not the window's white background.
DISPLAY=$second import -window root -depth 8 "$work/fullscreen.ppm" || fail "no screenshot of the second display"
convert "$work/fullscreen.ppm" "$work/fullscreen.png"
python3 - "$work/fullscreen.ppm" <<'EOF' || fail "the fullscreen output does not cover the switched display (see fullscreen.png)"
import sys
data = open(sys.argv[1], "rb").read()
magic, size, depth, px = data.split(b"\n", 3)
w, h = map(int, size.split())
print("second display %dx%d" % (w, h))
if (w, h) != (640, 480):
    sys.exit("the screen is %dx%d" % (w, h))
white = sum(1 for i in range(0, len(px), 3 * 7) if px[i:i + 3] == b"\xff\xff\xff")
colours = {px[i:i + 3] for i in range(0, len(px), 3 * 11)}
print("white samples %d, colours %d" % (white, len(colours)))
if white > len(px) // (3 * 7) // 20 or len(colours) < 4:
    sys.exit("no picture")
EOF
# Fullscreen off: the engine starts again in preview and the display gets its mode back.
keys ctrl+f
wait_mode 800x600 || fail "leaving fullscreen did not switch the display back: $(mode)"
grep -q "Renderer: display .* back to 800x600" "$log" || fail "the log does not tell the switch back"

# The display set to 640 x 480 from outside (as a user does in the desktop's display settings), more
# than a second after the engine started: the program takes the change in (the layout rebuilt, the
# engine started again in the mode it had); fullscreen then finds the display at the mode its output
# asks for and switches nothing.
sleep 2
count() { grep -c "$1" "$log"; }
changes=$(count "Work Area has changed") layouts=$(count "Regenerating GPULayout") launches=$(count "Engine:: Launching!")
switches=$(count "switched to 640x480")
outside() { # MODE
    DISPLAY=$second "$tqdisplays" --switch "$1" 1 >"$work/switch.txt" 2>&1 || fail "the X server refused $1"
    for _ in $(seq 100); do [ "$(count "Engine:: Launching!")" -gt "$launches" ] && break; sleep 0.1; done
    [ "$(count "Work Area has changed")" -gt "$changes" ] || fail "the program did not see the display change to $1"
    [ "$(count "Regenerating GPULayout")" -gt "$layouts" ] || fail "the layout was not rebuilt for $1"
    [ "$(count "Engine:: Launching!")" -gt "$launches" ] || fail "the engine did not start again after $1"
    sleep 1
    changes=$(count "Work Area has changed") layouts=$(count "Regenerating GPULayout") launches=$(count "Engine:: Launching!")
}
outside 640x480
[ "$(mode)" = 640x480 ] || fail "the display did not keep the mode set from outside: $(mode)"
keys ctrl+f
sleep 2
[ "$(count "switched to 640x480")" -eq "$switches" ] || fail "fullscreen switched a display already at its mode"
[ "$(mode)" = 640x480 ] || fail "fullscreen changed the display: $(mode)"
keys ctrl+f
sleep 2
[ "$(mode)" = 640x480 ] || fail "leaving fullscreen changed a display it had not switched: $(mode)"
sleep 1
launches=$(count "Engine:: Launching!")
outside 800x600

# Quitting while fullscreen gives the display its mode back.
keys ctrl+f
wait_mode 640x480 || fail "fullscreen did not switch the display again: $(mode)"
quit "$window"
wait_mode 800x600 || fail "quitting did not switch the display back: $(mode)"
echo "ok: 640x480 switched on fullscreen and restored on leaving and on quitting; an outside change taken in"
