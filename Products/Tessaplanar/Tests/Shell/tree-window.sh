#!/usr/bin/env bash
# The output tree and the panels in the started program: a surface dragged in the tree onto another
# group moves there as one undo step, an image added in the sources panel feeds the surfaces, Tools >
# "Export Current Output" writes an OBJ file that assimp (a reader we did not write) reads with the
# file's vertex and face counts, and two outputs grouped from the tree's menu form one canvas.
#   tree-window.sh PROGRAM WORK_FOLDER
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/window-session.sh"

# Places are given on the screen as the window manager puts the window (its geometry then reads
# 69,52); a window put elsewhere moves them with it.
origin() { eval "$(xdotool getwindowgeometry --shell "$window")"; ox=$((X - 69)); oy=$((Y - 52)); }
at() { xdotool mousemove --sync $((ox + $1)) $((oy + $2)); }
click() { at "$1" "$2"; sleep 0.2; xdotool click "${3:-1}"; sleep 0.4; }
keys() {
    xdotool windowactivate --sync "$window" >/dev/null 2>&1
    for key in "$@"; do xdotool key --clearmodifiers "$key"; sleep 0.4; done
}
shot() { import -window root -depth 8 "$work/$1.png"; }
# The display (GPU name of the first output) of the group holding a surface, in the saved mapping.
group_of() {
    python3 - "$mapping" "$1" <<'PY'
import sys, xml.etree.ElementTree as E
for g in E.parse(sys.argv[1]).getroot().iter("OUTPUT_GROUP"):
    for vs in g.iter("VIRTUAL_SCREEN"):
        if vs.get("TYPE") == "Output" and vs.get("NAME") == sys.argv[2]:
            print(g.find("OUTPUT").get("GPUName"))
PY
}

start 1
quit "$window"
# The surface gets a name of its own; the tree lists the group of the second screen (A2) with the
# surface, then the other group (A1), 40 pixels a row.
sed -i -E 's/NAME="Default Surface[^"]*"/NAME="Wall"/g' "$mapping"
start 2
sleep 1
origin
shot tree
at_start=$(group_of Wall)
[ "$at_start" = A2 ] || fail "the surface is not in the second screen's group at start (${at_start:-none})"

# The tree's three rows (two groups of the same name, in either order, and the surface under its
# group) are 40 pixels apart from y 269; the surface's row is the indented one: at x 115 it shows the
# tree's background, as the empty area below the rows does.
surface_row() {
    shot rows
    python3 - "$work/rows.png" $((ox + 115)) $((oy + 269)) $((oy + 400)) <<'PY'
import subprocess, sys
png, x, first, empty = sys.argv[1], *map(int, sys.argv[2:])
def pixel(y):
    return subprocess.run(["convert", png, "-format", "%%[pixel:p{%d,%d}]" % (x, y), "info:-"],
                          capture_output=True, text=True, check=True).stdout
background = pixel(empty)
for row in range(3):
    if pixel(first + 40 * row) == background:
        print(first + 40 * row)
        break
PY
}
row=$(surface_row)
case "$row" in
309) target=349 ;;
349) target=269 ;;
*) fail "the surface's row is not where the tree puts it (see $work/rows.png)" ;;
esac

# The surface's row dragged onto the other group's row: it moves there, as one step.
at 250 "$row"
xdotool mousedown 1
for step in 1 2 3 4 5 6 7 8; do sleep 0.1; at 250 $((row + (target - row) * step / 8)); done
sleep 0.3
xdotool mouseup 1
sleep 0.5
shot dragged
keys ctrl+s
[ "$(group_of Wall)" = A1 ] || fail "the dragged surface did not move to the other group (see $work/dragged.png)"
keys ctrl+z ctrl+s
[ "$(group_of Wall)" = A2 ] || fail "one Undo did not bring the surface back"
keys ctrl+shift+z ctrl+s
[ "$(group_of Wall)" = A1 ] || fail "Redo did not move the surface again"

# The surface's row selected: the editor shows its group. An image added in the sources panel
# becomes the current source, which the surfaces show.
convert -size 320x200 xc:'#ff00ff' "$work/magenta.png"
row=$(surface_row)
[ -n "$row" ] || fail "no surface row after the drag (see $work/rows.png)"
click 250 "$row"
click 126 116
shot sources
click 249 163
sleep 1
xdotool type --delay 20 "$work/magenta.png"
keys Return
sleep 2
shot source-added
# Magenta in the output editor (x 440 to 890, y 190 to 760 of the screen as placed).
python3 - "$work/source-added.png" $((ox + 440)) $((oy + 190)) $((ox + 890)) $((oy + 760)) <<'PY' ||
import subprocess, sys
png, x0, y0, x1, y1 = sys.argv[1], *map(int, sys.argv[2:])
raw = subprocess.run(["convert", png, "-crop", "%dx%d+%d+%d" % (x1 - x0, y1 - y0, x0, y0), "rgb:-"],
                     capture_output=True, check=True).stdout
pixels = [raw[i:i + 3] for i in range(0, len(raw), 3)]
magenta = sum(1 for p in pixels if p[0] > 230 and p[1] < 30 and p[2] > 230)
print("magenta pixels in the editor: %d" % magenta)
sys.exit(0 if magenta > 20000 else 1)
PY
    fail "the added image does not show on the surface (see $work/source-added.png)"
keys ctrl+s
grep -q 'magenta.png' "$mapping" || fail "the added image is not in the saved mapping"

# Tools > "Export Current Output": the editor's group as OBJ, which assimp reads with the file's own
# counts of vertices and faces.
obj="$work/surfaces.OBJ"
click 275 42
keys Down Return
sleep 1
xdotool type --delay 20 "$obj"
keys Return
sleep 1
[ -s "$obj" ] || fail "no OBJ file written"
head -n 1 "$obj" | grep -q '^# Wavefront OBJ exported by Zentil$' || fail "the OBJ file has no header"
vertices=$(grep -c '^v ' "$obj")
faces=$(grep -c '^f ' "$obj")
[ "$faces" -gt 0 ] || fail "the OBJ file has no faces"
assimp info "$obj" >"$work/assimp.txt" 2>&1 || fail "assimp cannot read the OBJ file ($(tail -n 3 "$work/assimp.txt"))"
grep -Eq "^Vertices: +$vertices\$" "$work/assimp.txt" || fail "assimp reads other vertices than the $vertices written"
grep -Eq "^Faces: +$faces\$" "$work/assimp.txt" || fail "assimp reads other faces than the $faces written"
echo "OBJ: $vertices vertices, $faces faces, read back by assimp"

# The two group rows selected (a click, then Control and a click), the tree's menu opened on them,
# and its first entry, "Group Outputs": one group of both displays, one canvas.
click 229 116
row=$(surface_row)
groups=()
for y in 269 309 349; do [ "$y" != "$row" ] && groups+=("$y"); done
click 250 "${groups[0]}"
at 250 "${groups[1]}"
xdotool keydown ctrl click 1 keyup ctrl
sleep 0.4
click 250 "${groups[1]}" 3
shot group-menu
keys Down Return
sleep 1
keys ctrl+s
read -r outputs width height columns rows < <(python3 - "$mapping" <<'PY'
import sys, xml.etree.ElementTree as E
for g in E.parse(sys.argv[1]).getroot().iter("OUTPUT_GROUP"):
    outputs = g.findall("OUTPUT")
    if len(outputs) == 2:
        r, a = g.find("GROUP_RESOLUTION"), g.find("SCREEN_ARRANGEMENT")
        print(2, r.get("res_h"), r.get("res_v"), a.get("size_x"), a.get("size_y"))
PY
)
[ "${outputs:-0}" = 2 ] || fail "the tree's Group Outputs did not make one group of both displays (see $work/group-menu.png)"
[ "$(grep -c '<OUTPUT_GROUP ' "$mapping")" -eq 1 ] || fail "the grouped display's group is still there"
click 250 269
sleep 1
canvas grouped $((width * columns)) $((height * rows))
quit "$window"
echo "ok: a dragged surface moved as one step, an added image on the surface, OBJ read by assimp, two displays grouped"
