#!/bin/sh
# Drives the widget gallery under a private X server with openbox: clicks and drags with xdotool,
# then checks the values the widgets reported and a pixel of the screenshot. With "opengl" the
# gallery runs with the OpenGL drawn interface on: every widget that can be drawn through OpenGL
# presented frames, and the pixels checked are the ones its renderer put on the screen.
# Usage: DriveGallery.sh GALLERY SKINS [opengl]
set -eu
gallery="$1"
skins="$2"
mode="${3:-}"
. "$(dirname "$0")/GallerySession.sh"
if [ "$mode" = opengl ]; then
    start_gallery --screenshot "$work/gallery.png" --opengl-ui on
else
    start_gallery --screenshot "$work/gallery.png"
fi

# Screen rectangle of a widget: X Y W H.
where() { awk -v n="$1" '$1 == "widget" && $2 == n { print $3, $4, $5, $6 }' "$work/report.txt"; }
# The values a widget announced, one per line.
said() { awk -v n="$1" '$1 == n { print $2 }' "$work/report.txt"; }
settle() { sleep 0.3; }
fail() { echo "FAILED: $*"; echo "--- report"; cat "$work/report.txt"; exit 1; }

# Hovering: the tooltip carries the value (a percentage) and the information zone the help text;
# an inactive slider shows no value.
hovered() { sed -n "s/^hover $1 //p" "$work/report.txt" | tail -n 1; }
set -- $(where slider-normal)
xdotool mousemove $(($1 + 60)) $(($2 + 10))
eventually '[ "$(hovered slider-normal)" = "Master brightness: 25.00%|Master brightness." ]' ||
    fail "hovering the slider shows its value and its help ($(hovered slider-normal))"
set -- $(where slider-inactive)
xdotool mousemove $(($1 + 60)) $(($2 + 10))
eventually '[ "$(hovered slider-inactive)" = "Master brightness|Master brightness." ]' ||
    fail "an inactive slider shows no value ($(hovered slider-inactive))"

# A toggle button shows its tooltip and help; an inactive one reports no hovering, so the zone
# keeps the resting text the last leave put back.
set -- $(where toggle-off)
xdotool mousemove $(($1 + 10)) $(($2 + 10))
eventually '[ "$(hovered toggle-off)" = "Toggle blackout|Toggle blackout." ]' ||
    fail "hovering a toggle shows its tooltip and help ($(hovered toggle-off))"
set -- $(where toggle-inactive)
xdotool mousemove $(($1 + 10)) $(($2 + 10))
eventually '[ "$(hovered toggle-inactive)" = "|Hover the elements you want to get help for." ]' ||
    fail "an inactive toggle reports no hovering ($(hovered toggle-inactive))"

set -- $(where slider-normal)
sx=$1 sy=$2
# The theme's track runs from 8 to 125 px in the 133 px slider (a 10 px thumb, 3 px ends).
mid=$((sy + 10))
xdotool mousemove $((sx + 8 + 44)) $mid click 1
settle
eventually '[ "$(said slider-normal | tail -n 1)" = "0.370" ]' || fail "a click at 44 of 117 px gives 0.37 (cut, not rounded)"
xdotool mousemove $((sx + 8)) $mid mousedown 1
settle
xdotool mousemove $((sx + 60)) $mid
settle
xdotool mousemove $((sx + 200)) $mid
settle
xdotool mouseup 1
settle
eventually '[ "$(said slider-normal | tail -n 1)" = "1.000" ]' || fail "dragged past the end of the track gives 1"
[ "$(said slider-normal | sed -n 2p)" = "0.000" ] || fail "the press on the track start gives 0"
# After the release, moving does nothing.
xdotool mousemove $((sx + 30)) $mid
settle
[ "$(said slider-normal | tail -n 1)" = "1.000" ] || fail "moves after the release change nothing"

set -- $(where slider-inactive)
xdotool mousemove $(($1 + 40)) $(($2 + 10)) click 1
settle
[ -z "$(said slider-inactive)" ] || fail "an inactive slider ignores clicks"

set -- $(where toggle-off)
xdotool mousemove $(($1 + 10)) $(($2 + 10)) click 1
settle
xdotool click 1
settle
eventually '[ "$(said toggle-off | tr "\n" " ")" = "1.000 0.000 " ]' || fail "two clicks flip the toggle on and off"

set -- $(where toggle-push)
xdotool mousemove $(($1 + 10)) $(($2 + 10)) mousedown 1
settle
eventually '[ "$(said toggle-push | tr "\n" " ")" = "1.000 " ]' || fail "a push button is on while held"
xdotool mouseup 1
settle
eventually '[ "$(said toggle-push | tr "\n" " ")" = "1.000 0.000 " ]' || fail "and off when released"

set -- $(where toggle-inactive)
xdotool mousemove $(($1 + 10)) $(($2 + 10)) click 1
settle
[ -z "$(said toggle-inactive)" ] || fail "an inactive toggle ignores clicks"

# The key eater's list: the arrow keys move its selection (the keyboard controller's arrow keys are
# blocked while it has the focus), a letter goes to the application and leaves the selection.
listed() { sed -n 's/^list //p' "$work/report.txt" | tr "\n" " "; }
set -- $(where list)
xdotool mousemove $(($1 + 30)) $(($2 + 10)) click 1
settle
eventually '[ "$(listed)" = "0 " ]' || fail "a click selects the list's first row ($(listed))"
xdotool key Down
eventually '[ "$(listed)" = "0 1 " ]' || fail "the down arrow moves the selection ($(listed))"
! grep -q "^key 317 0" "$work/report.txt" || fail "the arrow reached the keyboard controller unblocked"
xdotool key c
eventually 'grep -q "^key 67 " "$work/report.txt"' || fail "a letter reaches the application"
settle
[ "$(grep -c "^key 67 " "$work/report.txt")" -eq 1 ] || fail "the letter reaches the application once"
[ "$(listed)" = "0 1 " ] || fail "a letter leaves the list's selection ($(listed))"

if [ "$mode" = opengl ]; then
    # Sliders and toggle buttons are drawn through OpenGL; each presented its first frame by the
    # time the gallery said it was ready.
    drawn=$(awk '$1 == "gpu" && $3 >= 1' "$work/report.txt" | wc -l)
    [ "$drawn" -eq 10 ] || fail "the ten sliders and buttons presented through OpenGL ($drawn did)"
fi

# The screen: the panel's charcoal, and the amber of the button that is on.
import -window root "$work/screen.png"
pixel() { convert "$work/screen.png" -crop "1x1+$1+$2" -depth 8 txt:- | tail -n 1 | sed 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/'; }
set -- $(where toggle-on)
set -- $(pixel $(($1 + 3)) $(($2 + 12)))
[ "$1" -gt 180 ] && [ "$2" -gt 100 ] && [ "$2" -lt 160 ] && [ "$3" -lt 80 ] || fail "the on button is amber ($*)"
set -- $(where slider-normal)
set -- $(pixel $(($1 + 2)) $(($2 - 30)))
[ "$1" -lt 60 ] && [ "$2" -lt 60 ] && [ "$3" -lt 70 ] || fail "the panel is charcoal ($*)"
[ -s "$work/gallery.png" ] || fail "the gallery wrote its picture"
if [ -n "${GALLERY_SCREENSHOT:-}" ]; then cp "$work/screen.png" "$GALLERY_SCREENSHOT"; fi
echo "gallery: all checks passed"
