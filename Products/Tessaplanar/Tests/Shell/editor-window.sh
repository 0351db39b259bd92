#!/usr/bin/env bash
# The output editor as a user works it, in the started program on a private X server of two screens
# (the window on the first, the group's projector the second, shown fullscreen): a click selects a
# surface, a handle drag scales it, a drag with snapping on lands it on its neighbour's edge, a drag of
# a warp-grid point bends the picture, and Ctrl+Z undoes each in one step. Each step is read back
# from the projector's pixels at points computed from the mapping (the engine's checker overlay
# marks where the surfaces are); screenshots stay in the work folder.
#   editor-window.sh PROGRAM WORK_FOLDER
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# The private X server, window manager, home and /dev/shm; fail, start and quit.
source "$here/window-session.sh"
number=$(head -n1 "$work/display")

# A first start writes the mapping; the group shown in the editor then gets the test's surfaces.
start 1
sleep 1
quit "$window"
[ -f "$mapping" ] || fail "no mapping saved"
python3 "$here/editor-window-mapping.py" "$mapping" || fail "could not write the test mapping"
mv "$log" "$work/log-1.txt"

start 2
sleep 2
xdotool windowactivate --sync "$window" >/dev/null 2>&1
# Fullscreen on the projector, the checker overlay on.
xdotool key --clearmodifiers ctrl+f
sleep 2
shot() { # NAME: both screens, as NAME-editor.png and NAME-projector.png (and .ppm for reading)
    sleep 0.8
    import -window root -depth 8 "$work/$1-editor.ppm" || fail "no screenshot"
    DISPLAY=":$number.1" import -window root -depth 8 "$work/$1-projector.ppm" || fail "no projector screenshot"
    convert "$work/$1-editor.ppm" "$work/$1-editor.png"
    convert "$work/$1-projector.ppm" "$work/$1-projector.png"
}
shot start
# The canvas of the output editor on the screen: where identity points are.
read -r cx cy cw ch < <(python3 "$here/editor-window-read.py" canvas "$work/start-editor.ppm") ||
    fail "no canvas in the output editor (see $work/start-editor.png)"
echo "canvas at $cx,$cy size ${cw}x$ch"
# Screen position of an identity point (x, y in -1..1, y up).
at() { python3 -c "import sys; x,y=float(sys.argv[1]),float(sys.argv[2]); print(round($cx+(x+1)/2*$cw), round($cy+(1-y)/2*$ch))" "$1" "$2"; }
read -r bx by < <(python3 "$here/editor-window-read.py" button "$work/start-editor.ppm")
xdotool mousemove "$bx" "$by" click 1 # "Checker"
shot checker
# Grey checker pixels of the projector in a box around an identity point.
grey() { python3 "$here/editor-window-read.py" grey "$work/$1-projector.ppm" "$2" "$3" "${4:-24}"; }
[ "$(grey checker -0.5 0.45)" -gt 0 ] || fail "no checker on the left surface (see $work/checker-projector.png)"
[ "$(grey checker 0.05 0.45 6)" -eq 0 ] || fail "the gap between the two surfaces is not empty"

drag() { # from (x, y) to (x, y) in identity space, in steps
    read -r x0 y0 < <(at "$1" "$2")
    read -r x1 y1 < <(at "$3" "$4")
    xdotool mousemove "$x0" "$y0"
    sleep 0.2
    xdotool mousedown 1
    for i in 1 2 3 4 5 6 7 8 9 10; do
        xdotool mousemove $((x0 + (x1 - x0) * i / 10)) $((y0 + (y1 - y0) * i / 10))
        sleep 0.05
    done
    sleep 0.2
    xdotool mouseup 1
}
undo() {
    xdotool key --clearmodifiers ctrl+z
}

# A click on the left surface selects it: its handles are drawn at its corners.
read -r px py < <(at -0.5 0.45)
xdotool mousemove "$px" "$py" click 1
shot selected
read -r hx hy < <(at -1 0.8)
python3 "$here/editor-window-read.py" handle "$work/selected-editor.ppm" "$hx" "$hy" ||
    fail "the click did not select the surface (see $work/selected-editor.png)"

# Its right-middle handle dragged half way in scales it to half its width; Ctrl+Z undoes that.
drag 0 0.45 -0.5 0.45
shot scaled
[ "$(grey scaled -0.25 0.45)" -eq 0 ] || fail "the handle drag did not scale the surface (see $work/scaled-projector.png)"
[ "$(grey scaled -0.75 0.45)" -gt 0 ] || fail "the scaled surface is gone"
undo
shot scaled-undone
[ "$(grey scaled-undone -0.25 0.45)" -gt 0 ] || fail "Ctrl+Z did not undo the scale"

# Snapping is on at start: the right surface dragged to 2 screen pixels from its neighbour lands on
# the neighbour's edge, leaving no gap between them. Ctrl+Z puts it back. With snapping off (Ctrl+G)
# the same drag leaves the gap.
gap=$(python3 -c "print(0.1 - 2 * 2.0 / $cw)")
drag 0.5 0.45 "$(python3 -c "print(0.5 - $gap)")" 0.45
shot snapped
python3 "$here/editor-window-read.py" seam "$work/snapped-projector.ppm" ||
    fail "the dragged surface did not snap to its neighbour's edge (see $work/snapped-projector.png)"
undo
shot snapped-undone
[ "$(grey snapped-undone 0.05 0.45 6)" -eq 0 ] || fail "Ctrl+Z did not undo the move"
xdotool key --clearmodifiers ctrl+g
drag 0.5 0.45 "$(python3 -c "print(0.5 - $gap)")" 0.45
shot unsnapped
python3 "$here/editor-window-read.py" seam "$work/unsnapped-projector.ppm" &&
    fail "without snapping the drag closed the gap all the same (see $work/unsnapped-projector.png)"
undo
xdotool key --clearmodifiers ctrl+g

# The warp grid: selected by a click, then its lower right point dragged in; the picture bends away
# from the projector's lower right corner. Ctrl+Z gives the grid back.
read -r px py < <(at 0 -0.6)
xdotool mousemove "$px" "$py" click 1
sleep 0.5
[ "$(grey snapped-undone 0.85 -0.85)" -gt 0 ] || fail "no checker on the warp grid"
drag 1 -1 0.5 -0.5
shot warped
[ "$(grey warped 0.85 -0.85)" -eq 0 ] || fail "the point drag did not bend the grid (see $work/warped-projector.png)"
[ "$(grey warped -0.5 -0.6)" -gt 0 ] || fail "the warped grid is gone"
undo
shot warped-undone
[ "$(grey warped-undone 0.85 -0.85)" -gt 0 ] || fail "Ctrl+Z did not undo the warp"

# F1 and F3 on the grid add columns and rows up to the largest grid a mapping file holds (more
# presses do nothing); saved with Ctrl+S, it is read back at the next start, on both sides.
for _ in 1 2 3 4 5 6; do
    xdotool key --clearmodifiers F1
    sleep 0.2
    xdotool key --clearmodifiers F3
    sleep 0.2
done
xdotool key --clearmodifiers ctrl+s
sleep 0.5
grids() { # the sizes of the grids in the mapping, one "columns x rows" a line
    python3 -c "import sys, xml.etree.ElementTree as E; [print(g.get('dimx'), 'x', g.get('dimy')) for g in E.parse(sys.argv[1]).iter('GRIDCORE')]" "$mapping"
}
[ "$(grids | grep -c '^17 x 17$')" -eq 2 ] || fail "the saved grid is not 17 x 17 on both sides: $(grids | tr '\n' ' ')"
quit "$window"
mv "$log" "$work/log-2.txt"
start 3
sleep 1
grep -q "Load current mapping" "$log" || fail "the third start did not load the mapping"
grep -q "could not be loaded" "$log" && fail "the mapping with the largest grid was refused"
quit "$window"
[ "$(grids | grep -c '^17 x 17$')" -eq 2 ] || fail "the grid did not come back: $(grids | tr '\n' ' ')"
echo "ok: click selects, handle scales, drag snaps, grid point bends the projector's picture, Ctrl+Z undoes each, the largest grid F1 and F3 make reads back"
