#!/usr/bin/env bash
# Two displays grouped from the output tree's menu show one canvas on the fullscreen outputs: on a
# private X server of three screens (the window on the first, two 800 x 600 projectors beside it),
# the projectors' groups are selected in the tree and grouped ("Group Outputs"); the group gets one
# surface over its whole canvas showing a picture of four upright bands (red, green, blue, yellow),
# and Fullscreen (Ctrl+F) shows the left half of the picture (red, green) on the display of the
# arrangement's first cell and the right half (blue, yellow) on the other, read back from both
# screens at computed points.
#   group-window.sh PROGRAM TQDISPLAYS WORK_FOLDER
set -uo pipefail
# A /dev/shm of its own first (the session does it too, but would drop the third argument).
if [ -z "${TQ_WINDOWTEST_OWN_SHM:-}" ] && command -v unshare >/dev/null; then
    exec unshare -rm env TQ_WINDOWTEST_OWN_SHM=1 bash -c 'mount -t tmpfs tmpfs /dev/shm && exec bash "$0" "$@"' \
        "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
tqdisplays=$2
set -- "$1" "$3"
export TQ_WINDOWTEST_SCREENS="1280x800x24 800x600x24 800x600x24"
source "$here/window-session.sh"
number=$(head -n1 "$work/display")

# The displays' identifiers, screen by screen.
ids=($(DISPLAY=":$number.0" "$tqdisplays" | sed -n 's/^ *identifier \([0-9]*\),.*/\1/p'))
[ "${#ids[@]}" -eq 3 ] || fail "not three displays: ${ids[*]}"

# A first start writes the mapping. Its groups then lose their surfaces, and the picture of four
# bands becomes the current source.
start 1
sleep 1
quit "$window"
[ -f "$mapping" ] || fail "no mapping saved"
convert -size 400x600 xc:red xc:lime xc:blue xc:yellow +append "$work/bands.png"
python3 - "$mapping" "$work/bands.png" "${ids[@]}" <<'EOF' || fail "could not write the test mapping"
import sys
import xml.etree.ElementTree as ET
mapping, picture = sys.argv[1:3]
tree = ET.parse(mapping)
for group in tree.getroot().iter("OUTPUT_GROUP"):
    for s in group.findall("VIRTUAL_SCREEN_SET"):
        group.remove(s)
    order = group.find("VIRTUAL_SCREEN_OUTPUT_ZORDER")
    for child in list(order):
        order.remove(child)
sources = tree.getroot().find("SOURCE_POOL/SOURCES")
for image in sources:
    image.set("selected", "false")
ET.SubElement(sources, "IMAGE", path=picture, selected="true")
tree.write(mapping, encoding="unicode")
EOF
mv "$log" "$work/log-1.txt"

# The two projectors' rows selected (a click, then Control and a click), the tree's menu opened on
# them, and its first entry, "Group Outputs".
start 2
sleep 1
origin
shot tree
# The three group rows are 40 pixels apart from y 269, in an order of the tree's own (the groups
# share their displays' name): the window's display is the row whose canvas has its 1280 x 800
# shape in the output editor once the row is clicked.
desk=
for y in 269 309 349; do
    click 250 "$y"
    sleep 1
    (canvas "row-$y" 1280 800 0) >/dev/null 2>&1 && desk=$y
done
[ -n "$desk" ] || fail "no row shows the window's display (see row-*.png)"
rows=()
for y in 269 309 349; do [ "$y" != "$desk" ] && rows+=("$y"); done
click 250 "${rows[0]}"
at 250 "${rows[1]}"
xdotool keydown ctrl click 1 keyup ctrl
sleep 0.4
click 250 "${rows[1]}" 3
shot group-menu
keys Down Return
sleep 1
keys ctrl+s
sleep 0.5
quit "$window"
read -r cells width height < <(python3 - "$mapping" "${ids[1]}" "${ids[2]}" <<'EOF'
import sys, xml.etree.ElementTree as E
for g in E.parse(sys.argv[1]).getroot().iter("OUTPUT_GROUP"):
    outputs = {o.get("ADAPTER_OUTPUT_ID") for o in g.findall("OUTPUT")}
    if outputs == set(sys.argv[2:]):
        r = g.find("GROUP_RESOLUTION")
        print(",".join(a.get("uid") for a in g.find("SCREEN_ARRANGEMENT")), r.get("res_h"), r.get("res_v"))
EOF
)
[ -n "${cells:-}" ] || fail "Group Outputs did not make one group of the two projectors (see $work/group-menu.png)"
[ "$width" = 800 ] && [ "$height" = 600 ] || fail "the group's displays run at ${width}x$height, not 800x600"
echo "arrangement: $cells"
# The grouped group, enabled, gets one surface over its whole canvas.
python3 - "$mapping" "${ids[1]}" <<'EOF' || fail "could not give the group its surface"
import sys
import xml.etree.ElementTree as ET
tree = ET.parse(sys.argv[1])
for group in tree.getroot().iter("OUTPUT_GROUP"):
    if len(group.findall("OUTPUT")) != 2:
        continue
    group.find("GROUP_RESOLUTION").set("active", "1")
    ET.SubElement(group.find("VIRTUAL_SCREEN_OUTPUT_ZORDER"), "VIRTUAL_SCREEN_OUTPUT", ID="9101")
    vset = ET.SubElement(group, "VIRTUAL_SCREEN_SET", MAXIMUM_QUALITY_RENDERING="false")
    for side, vs_id in (("Output", "9101"), ("Sampling", "9102")):
        vs = ET.SubElement(vset, "VIRTUAL_SCREEN", TYPE=side, ID=vs_id, GEOM_TYPE="RotRectangle", NAME="Wall",
                           LOCK="false", VISIBLE="true")
        if side == "Output":
            ET.SubElement(vs, "MASK", enabled="false", mode="0", invert="false", path="")
        ET.SubElement(ET.SubElement(vs, "GEOMETRY"), "SIZE", X="0", Y="0", WIDTH="2", HEIGHT="2", ROTATION="0")
tree.write(sys.argv[1], encoding="unicode")
EOF

start 3
sleep 1
keys ctrl+f
sleep 3
first=${cells%%,*}
# Screen 1 or 2 holds the arrangement's first cell: it shows the left half of the picture.
if [ "$first" = "${ids[1]}" ]; then left=1 right=2; else left=2 right=1; fi
colours() { # SCREEN: the colours at x 200 and 600 of its middle row
    DISPLAY=":$number.$1" import -window root -depth 8 "$work/screen-$1.ppm" || fail "no screenshot of screen $1"
    convert "$work/screen-$1.ppm" "$work/screen-$1.png"
    python3 - "$work/screen-$1.ppm" <<'EOF'
import sys
data = open(sys.argv[1], "rb").read()
magic, size, depth, px = data.split(b"\n", 3)
w, h = map(int, size.split())
names = {(255, 0, 0): "red", (0, 255, 0): "green", (0, 0, 255): "blue", (255, 255, 0): "yellow"}
def name(x, y):
    i = 3 * (y * w + x)
    c = tuple(px[i:i + 3])
    for ref, n in names.items():
        if all(abs(a - b) < 40 for a, b in zip(c, ref)):
            return n
    return "%d,%d,%d" % c
print(name(200, 300), name(600, 300))
EOF
}
got_left= got_right=
for _ in $(seq 20); do
    got_left=$(colours $left)
    got_right=$(colours $right)
    [ "$got_left" = "red green" ] && [ "$got_right" = "blue yellow" ] && break
    sleep 0.5
done
echo "screen $left (first cell): $got_left; screen $right: $got_right"
[ "$got_left" = "red green" ] || fail "the first cell's display does not show the canvas's left half: $got_left (see screen-$left.png)"
[ "$got_right" = "blue yellow" ] || fail "the second cell's display does not show the canvas's right half: $got_right (see screen-$right.png)"
keys ctrl+f
sleep 1
quit "$window"
echo "ok: two displays grouped from the tree's menu, one canvas across both fullscreen outputs"
