#!/usr/bin/env bash
# Drives tqvivavev with a real X click: a private Xvfb with two screens (the fullscreen output window
# takes the last one, so the widget stays in sight on the first), openbox on the first, a press on
# the widget by xdotool; then checks what the screen shows there before and after, from screenshots.
# Usage: ClickTest.sh TQVIVAVEV WORKDIR
set -euo pipefail
tool=$1
work=$2
rm -rf "$work"
mkdir -p "$work"

pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT

Xvfb -displayfd 5 -nolisten tcp -noreset +extension GLX +extension RANDR \
    -screen 0 1024x768x24 -screen 1 800x600x24 5>"$work/display" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
number=$(head -n1 "$work/display")
[ -n "$number" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$number.0"

openbox >/dev/null 2>&1 &
pids+=($!)

# The demo keeps its picture up after the press until this script writes to its standard input.
mkfifo "$work/in"
"$tool" 120 --until-press <"$work/in" >"$work/out.txt" 2>"$work/err.txt" &
demo=$!
pids+=($demo)
exec 7>"$work/in"

wait_for() {
    for _ in $(seq 600); do
        if grep -q "$1" "$work/out.txt"; then return 0; fi
        if ! kill -0 "$demo" 2>/dev/null; then break; fi
        sleep 0.1
    done
    grep -q "$1" "$work/out.txt"
}
wait_for "^widget at " || { echo "the widget never came up"; cat "$work/out.txt" "$work/err.txt"; exit 1; }
read -r _ _ x y w h < <(grep "^widget at " "$work/out.txt" | tail -n1)
# A point of the widget's own background, away from the grid and the text.
cornerX=$((x + 4))
cornerY=$((y + h - 5))
# colour PICTURE X Y: the pixel's red, green and blue, 0 to 255.
colour() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r)] %[fx:int(255*p{$2,$3}.g)] %[fx:int(255*p{$2,$3}.b)]\n" info:
}
sleep 0.5
import -window root "$work/before.png"
read -r r g b < <(colour "$work/before.png" "$cornerX" "$cornerY")
if [ "$g" -gt 40 ]; then
    echo "the widget's background is already green before the click ($r $g $b)"
    exit 1
fi

# The press lands right of the widget's centre and above it.
clickX=$((x + w * 3 / 4))
clickY=$((y + h / 4))
xdotool mousemove "$clickX" "$clickY" click 1
if ! wait_for "^widget corner after press"; then
    # A busy machine can drop the first click; a user would click again.
    xdotool mousemove "$clickX" "$clickY" click 1
    wait_for "^widget corner after press" || { echo "the press never reached the widget"; cat "$work/out.txt" "$work/err.txt"; exit 1; }
fi
# Where the widget was when the press came (the demo reports a move on the frame that handles the
# press): the window manager may have moved it since it was first reported.
read -r _ _ x y w h < <(sed -n '/^widget corner after press/q;/^widget at /p' "$work/out.txt" | tail -n1)
cornerX=$((x + 4))
cornerY=$((y + h - 5))
# The screen shows the pulled grid a frame or two later: a loaded machine takes a while.
for _ in $(seq 40); do
    sleep 0.25
    import -window root "$work/after.png"
    read -r r g b < <(colour "$work/after.png" "$cornerX" "$cornerY")
    if [ "$g" -ge 80 ] && [ "$r" -le 60 ]; then break; fi
done
DISPLAY=":$number.1" import -window root "$work/output.png"
# The fullscreen output window on the second screen shows the clear colour in its corner (the X
# background of an output window that was never drawn is white).
read -r r g b < <(colour "$work/output.png" 4 4)
if [ "$r" -gt 40 ] || [ "$g" -gt 40 ] || [ "$b" -lt 15 ] || [ "$b" -gt 60 ]; then
    echo "the output window on the second screen does not show the picture's background ($r $g $b)"
    exit 1
fi
read -r r g b < <(colour "$work/after.png" "$cornerX" "$cornerY")
if [ "$g" -lt 80 ] || [ "$r" -gt 60 ]; then
    echo "the widget's background did not turn green after the click ($r $g $b)"
    exit 1
fi
read -r _ _ px py < <(grep "^press at " "$work/out.txt" | head -n1)
if [ $((px - (clickX - x))) -lt -2 ] || [ $((px - (clickX - x))) -gt 2 ] ||
   [ $((py - (clickY - y))) -lt -2 ] || [ $((py - (clickY - y))) -gt 2 ]; then
    echo "the press arrived at $px $py, the click was at $((clickX - x)) $((clickY - y)) in the widget"
    exit 1
fi
echo done >&7
exec 7>&-
wait "$demo"
cat "$work/out.txt"
echo "click test passed"
