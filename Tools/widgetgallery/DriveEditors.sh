#!/bin/sh
# Drives the gallery's page of editors under a private X server with openbox: xdotool drags on the
# masking, loop, position and keystone editors and clicks on the radio group; the values the
# editors report after each drag are those their rules predict (a table of drags and values), and
# the screenshot shows the mask's hue ramp.
# Usage: DriveEditors.sh GALLERY SKINS
set -eu
gallery="$1"
skins="$2"
. "$(dirname "$0")/GallerySession.sh"
start_gallery --page editors --screenshot "$work/page.png"
sleep 0.3

where() { awk -v n="$1" '$1 == "widget" && $2 == n { print $3, $4 }' "$work/report.txt"; }
part() { awk -v n="$1" '$1 == "part" && $2 == n { print $3, $4 }' "$work/report.txt"; }
fail() { echo "FAILED: $*"; echo "--- report"; cat "$work/report.txt"; exit 1; }
settle() { sleep 0.3; }

# The screen before any drag: the hue under the middle of the mask ramp is the centre's (0.5, cyan).
import -window root "$work/screen.png"
pixel() { convert "$work/screen.png" -crop "1x1+$1+$2" -depth 8 txt:- | tail -n 1 | sed 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/'; }
set -- $(where mask)
set -- $(pixel $(($1 + 100)) $(($2 + 20)))
[ "$1" -lt 40 ] && [ "$2" -gt 200 ] && [ "$3" -gt 200 ] || fail "the mask ramp shows cyan under its middle ($*)"
if [ -n "${GALLERY_SCREENSHOT:-}" ]; then cp "$work/screen.png" "$GALLERY_SCREENSHOT"; fi

# drag WIDGET X Y DX DY: press at a point of the widget, move there in four steps, release.
drag() {
    set -- $(where "$1") "$2" "$3" "$4" "$5"
    x=$(($1 + $3)) y=$(($2 + $4))
    xdotool mousemove $x $y mousedown 1
    settle
    for k in 1 2 3 4; do xdotool mousemove $((x + $5 * k / 4)) $((y + $6 * k / 4)); sleep 0.05; done
    settle
    xdotool mouseup 1
    settle
}
# expect WIDGET VALUES…: the last values the widget reported, each within 0.002, once it reported them.
expect() {
    name="$1"; shift
    want="$*"
    eventually 'reported "$name" "$want"' || fail "$name: want $want, got$got"
}
# reported WIDGET VALUES: whether the last values the widget reported are those (in got).
reported() {
    got="$(awk -v n="$1" '$1 == n { $1 = ""; line = $0 } END { print line }' "$work/report.txt")"
    echo "$got" | awk -v want="$2" -v what="$1" '{
        n = split(want, w, " ");
        for (i = 1; i <= n; i++) { d = $i - w[i]; if (d < 0) d = -d; if (d > 0.002) exit 1 }
    }'
}

# Drags and the values they give (mask: 184-pixel ramp, 1.5 / 184 per pixel; loop: 281-pixel
# track; position: 96 × 72 picture, 1.5 / 96 and 1.5 / 72 per pixel; keystone: 200 × 100 window,
# 1 / 180 and 1 / 90 per pixel).
drag mask 149 4 20 0            # top-right cursor out: width + 40 × 1.5 / 184, smooth cut to 1 - width
expect mask 0.5 0.826087 0.173913
drag mask 100 20 -30 0          # the ramp to the left: the centre + 30 × 1.5 / 184
expect mask 0.744565 0.826087 0.173913
set -- $(part loop-begin)
drag loop $(($1 + 3)) $(($2 + 3)) 56 0   # the begin handle right: start + 56 / 281, the end stays
expect loop 0.399288 0.100712 0.5
set -- $(part loop-end)
drag loop $(($1 + 3)) $(($2 + 3)) 28 0   # the end handle right: end + 28 / 281, the start stays
expect loop 0.399288 0.200356 0.599644
set -- $(part position-sizer)
drag position $(($1 + 3)) $(($2 + 3)) 8 6   # the sizer: size + step, centre + a quarter of it
expect position 0.53125 0.53125 0.625 0.625
drag position 50 37 16 -12     # the rectangle: the centre follows the pointer
expect position 0.78125 0.28125 0.625 0.625
drag keystone 10 5 18 9        # top left inwards
expect keystone 0.1 0.1 1 0 1 1
drag keystone 190 5 -150 0     # top right far left stops at the centre line
expect keystone 0.1 0.1 0.5 0 1 1

# The radio group: a click on the shared edge of the first two items announces both values.
set -- $(where radio)
xdotool mousemove $(($1 + 54)) $(($2 + 10)) click 1
settle
xdotool mousemove $(($1 + 130)) $(($2 + 10)) click 1
settle
radio_said() { awk '$1 == "radio" { printf "%s ", $2 }' "$work/report.txt"; }
eventually '[ "$(radio_said)" = "0.0000 2.0000 1.0000 " ]' ||
    fail "radio clicks announce 0 and 2 on the shared edge, then 1"
[ -s "$work/page.png" ] || fail "the page wrote its picture"
echo "editors: all checks passed"
