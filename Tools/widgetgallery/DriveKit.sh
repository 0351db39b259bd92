#!/bin/sh
# Drives the gallery's kit page under a private X server with openbox: xdotool drags on the knobs
# and the scratch wheel, clicks on the previewer's bar and the tempo button. The values the widgets
# report after each drag are those their rules predict (a table of drags and values); inactive
# knobs and wheels report nothing; the screenshot shows the selected tab's accent, the meters'
# bars, and the knob's arc once it is turned; keys typed into the time entry follow its editing
# rules; the docked pane shows the dock art's caption.
# Usage: DriveKit.sh GALLERY SKINS
set -eu
gallery="$1"
skins="$2"
. "$(dirname "$0")/GallerySession.sh"
start_gallery --page kit --screenshot "$work/page.png"
sleep 0.3

where() { awk -v n="$1" '$1 == "widget" && $2 == n { print $3, $4, $5, $6 }' "$work/report.txt"; }
part() { awk -v n="$1" '$1 == "part" && $2 == n { print $3, $4, $5 }' "$work/report.txt"; }
fail() { echo "FAILED: $*"; echo "--- report"; cat "$work/report.txt"; exit 1; }
settle() { sleep 0.3; }
shoot() { import -window root "$work/screen.png"; }
# count KIND X Y W H: pixels of the screenshot in the rectangle that are amber (the theme's "on"
# colour, 217 130 43), green (the level bars) or light (text and bars over 180 in each channel).
count() {
    convert "$work/screen.png" -crop "$4x$5+$2+$3" -depth 8 txt:- | sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' |
        awk -v kind="$1" '
            kind == "amber" && $1 > 190 && $2 > 100 && $2 < 170 && $3 < 90 { n++ }
            kind == "green" && $2 > 140 && $1 < 110 && $3 < 130 { n++ }
            END { print n + 0 }'
}
# count_in KIND WIDGET DX DY W H: the same, in a rectangle of a widget.
count_in() {
    kind="$1"
    set -- $(where "$2") "$3" "$4" "$5" "$6"
    count "$kind" $(($1 + $5)) $(($2 + $6)) "$7" "$8"
}

# The screen before any drag.
shoot
if [ -n "${GALLERY_SCREENSHOT:-}" ]; then cp "$work/screen.png" "$GALLERY_SCREENSHOT"; fi
[ "$(count_in amber notebook 0 0 140 6)" -gt 20 ] || fail "the selected tab shows its amber accent"
[ "$(count_in amber knob 0 0 48 24)" -eq 0 ] || fail "the knob at 0 shows no arc"
[ "$(count_in amber knob-mini 0 0 40 22)" -gt 5 ] || fail "the mini knob at 0.8 shows its arc"
# The browser's tab rows side by side: between them the dock art's sash, 4 pixels of the theme's
# sash colour (nearly black) over the notebook's whole height.
set -- $(where browser)
sash=$(convert "$work/screen.png" -crop "$3x$4+$1+$2" -depth 8 txt:- |
    sed -n 's/^\([0-9]*\),[0-9]*:.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4/p' |
    awk -v h="$4" '$2 <= 16 && $3 <= 16 && $4 <= 16 { c[$1]++ } END { for (x in c) if (c[x] >= h - 4) n++; print n + 0 }')
[ "$sash" -eq 4 ] || fail "the split notebook shows a 4-pixel sash ($sash dark columns)"
in_green="$(count_in green meter-in 0 0 60 8)"
out_green="$(count_in green meter-out 0 0 60 8)"
# 0.7 of 60 pixels and 0.35 of them, less the bars' frame.
[ "$in_green" -gt 150 ] && [ "$out_green" -gt 60 ] && [ "$out_green" -lt "$in_green" ] ||
    fail "the level bars show the input at 0.7 and the output at 0.35 ($in_green, $out_green green pixels)"

# drag WIDGET X Y DX DY: press at a point of the widget, move there in four steps, release.
drag() {
    set -- $(where "$1") "$2" "$3" "$4" "$5"
    x=$(($1 + $5)) y=$(($2 + $6))
    xdotool mousemove $x $y mousedown 1
    settle
    for k in 1 2 3 4; do xdotool mousemove $((x + $7 * k / 4)) $((y + $8 * k / 4)); sleep 0.05; done
    settle
    xdotool mouseup 1
    settle
}
# click WIDGET X Y
click() {
    set -- $(where "$1") "$2" "$3"
    xdotool mousemove $(($1 + $5)) $(($2 + $6)) click 1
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
    echo "$got" | awk -v want="$2" '{
        n = split(want, w, " ");
        if (NF != n) exit 1;
        for (i = 1; i <= n; i++) { d = $i - w[i]; if (d < 0) d = -d; if (d > 0.002) exit 1 }
    }'
}
silent() {
    ! grep -q "^$1 " "$work/report.txt" || fail "$1 reported a value: $(grep "^$1 " "$work/report.txt" | tail -n 1)"
}

# Knobs (0 to 255): one step per pixel right or up; the value is the position / 255. The plain
# knob: half a step per pixel right or down. The wheel: half a step per pixel right or down,
# round past its seam.
drag knob 24 11 0 -40              # up 40
expect knob 0.156863 40
drag knob 24 11 30 -10             # right 30 and up 10: 40 more
expect knob 0.313725 80
drag knob 24 11 0 300              # far down: stops at 0
expect knob 0 0
drag knob-bipolar 24 11 0 20       # from the centre 127, down 20
expect knob-bipolar 0.419608 107
drag knob-plain 24 11 0 100        # down 100: 50
expect knob-plain 0.196078 50
drag wheel 50 17 10 4              # right 10 and down 4: 7
expect wheel 0.027451 7
drag wheel 50 17 -20 0             # left 20: 10 back, past the seam to 252
expect wheel 0.988235 252
drag knob-inactive 24 11 0 -60
drag wheel-inactive 50 17 40 0
silent knob-inactive
silent wheel-inactive

# The turned knob shows its arc.
drag knob 24 11 0 -200
expect knob 0.784314 200
eventually 'shoot; [ "$(count_in amber knob 0 0 48 24)" -gt 10 ]' || fail "the turned knob shows its arc"

# The previewer's bar: a click three quarters along its 200-pixel track presses (page-down) and
# releases (page-up) there; the tempo button sends a tap with its value 0 and keeps its tempo.
set -- $(part previewbar-track)
click previewbar $(($1 + 150)) $(($2 + 5))
bar_said() { awk '$1 == "previewbar" { printf "%s %s ", $2, $3 }' "$work/report.txt"; }
eventually '[ "$(bar_said)" = "0.0000 0.7500 2.0000 0.7500 " ]' ||
    fail "the bar's click announces a press and a release at 0.75"
click tempo 24 12
expect tempo 0 120
# The time entry, showing 1:2:5:99 (a number it was given, although 99 cannot be typed there): a
# digit typed at the end of a full last field is dropped, deleting digits empties the field, a
# deleted colon comes back, and once the focus leaves the empty field reads 0.
entry() { sed -n 's/^timeentry //p' "$work/report.txt" | tail -n 1; }
set -- $(where timeentry)
xdotool mousemove $(($1 + $3 / 2)) $(($2 + $4 / 2)) click 1
settle
xdotool key End
xdotool key 9
eventually '[ "$(entry)" = "372599 1:2:5:99" ]' || fail "a ninth digit in the last field is dropped ($(entry))"
xdotool key BackSpace
eventually '[ "$(entry)" = "372509 1:2:5:9" ]' || fail "a deleted digit leaves 9 ($(entry))"
xdotool key BackSpace
eventually '[ "$(entry)" = "372500 1:2:5:" ]' || fail "the emptied field reads 0 and shows empty ($(entry))"
lines=$(grep -c "^timeentry " "$work/report.txt")
xdotool key BackSpace
eventually '[ "$(grep -c "^timeentry " "$work/report.txt")" -gt "$lines" ]' || fail "deleting the colon is an edit"
[ "$(entry)" = "372500 1:2:5:" ] || fail "a deleted colon comes back ($(entry))"
# The previewer's bar takes the focus on a press beside its track (and seeks nothing there).
set -- $(where previewbar)
xdotool mousemove $(($1 + 1)) $(($2 + 5)) click 1
eventually '[ "$(entry)" = "372500 1:2:5:0" ]' || fail "leaving the entry shows the empty field as 0 ($(entry))"

# The docked pane: its caption is drawn light (the dock art's inactive caption) over the frame.
light() {
    convert "$work/screen.png" -crop "$3x$4+$1+$2" -depth 8 txt:- | sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' |
        awk '$1 > 200 && $2 > 200 && $3 > 200 { n++ } END { print n + 0 }'
}
shoot
set -- $(where dock)
[ "$(light $(($1 + 4)) $(($2 + 4)) $(($3 - 8)) 10)" -gt 500 ] || fail "the docked pane shows its light caption"
[ "$(light $(($1 + 4)) $(($2 + 30)) $(($3 - 8)) 40)" -eq 0 ] || fail "and a dark pane below it"
[ -s "$work/page.png" ] || fail "the page wrote its picture"
echo "kit: all checks passed"
