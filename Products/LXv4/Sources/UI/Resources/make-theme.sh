#!/usr/bin/env bash
# Draws the "Dark" theme's skin pictures with ImageMagick into OUT/bitmaps/dark: one consistent
# low-glare look for a dark stage (charcoal panels, grey text, amber for "on", red for blackout).
# Usage: make-theme.sh OUT COLORMAP
set -euo pipefail
# The arguments are kept by name: loops below reuse the positional parameters.
root="$1"
out="$root/bitmaps/dark"
colormap="$2"
mkdir -p "$out/buttons" "$out/skin" "$out/sliders" "$out/sliders/dark" "$out/splash" "$out/effects" "$out/transitions" "$out/audio"
font=DejaVu-Sans-Bold
if ! convert -list font 2>/dev/null | grep -q "Font: $font\$"; then font=""; fi
fontarg=()
[ -n "$font" ] && fontarg=(-font "$font")

# button BASE LABEL [ON-COLOUR] [WIDTH] [FOLDER]: BASE-off.png, BASE-on.png, BASE-disabled.png
button() {
  local base="$1" label="$2" on="${3:-#d9822b}" width="${4:-54}" folder="${5:-buttons}"
  local h=24
  draw() { # state background border text-colour
    convert -size "${width}x${h}" xc:none -fill "$2" -stroke "$3" -strokewidth 1 \
      -draw "roundrectangle 0,0 $((width - 1)),$((h - 1)) 4,4" -stroke none -fill "$4" \
      "${fontarg[@]}" -pointsize 9 -gravity center -annotate +0+0 "$label" \
      -depth 8 "PNG32:$out/$folder/${base}-$1.png"
  }
  draw off "#2a2c33" "#3c3f48" "#a4a8b2"
  draw on "$on" "$on" "#121212"
  draw disabled "#1d1e22" "#2a2c31" "#4b4e56"
  if [ -n "${6:-}" ]; then # the blink looks: a brighter face in the other half second
    draw on-blink "$6" "$6" "#121212"
    draw off-blink "#3a2c2c" "$6" "#d8d8d8"
  fi
}

button mode-mixer MIXER
button mode-live LIVE
button mode-latch LATCH
button hold HOLD
button clear CLEAR
button fullscreen FULL
button test-audio "AUDIO OUT"
button blackout BLACK "#c8322d"
button evtrec_settings "REC SET"
button evtrec_record REC "#c8322d" 40 buttons "#f05a50"
button evtrec_play PLAY "#d9822b" 40
button evtrec_pause PAUSE "#d9822b" 40
button evtrec_stop STOP "#d9822b" 40
button show-browser BROWSER
button show-keys KEYS
button show-matrix MATRIX
button open-tessaplanar MAPPING
button midi-text MIDI "#3fae5a" 40
button osc-text OSC "#3fae5a" 40
button zel-connect VST "#3fae5a" 40
button timecode-warning "!" "#d9822b" 20 skin

# Speaker icons for the two volume sliders.
icon() {
  convert -size 16x16 xc:none -fill "$2" -draw "polygon 1,5 5,5 10,1 10,14 5,10 1,10" \
    -stroke "$2" -fill none -draw "arc 9,3 15,12 -60,60" -depth 8 "PNG32:$out/skin/$1"
}
icon volume.png "#a4a8b2"
icon volume_output.png "#d9822b"

logo() {
  convert -size 216x45 xc:none "${fontarg[@]}" -pointsize 20 -fill "#5d616b" -gravity "$2" \
    -annotate +10+0 "$3" -depth 8 "PNG32:$out/skin/$1"
}
logo logo-left.png west "MORVANE"
logo logo-right.png east "ZENTIL"
convert -size 2x36 xc:"#3c3f48" -depth 8 "PNG32:$out/skin/separator.png"

# Slider pieces (normal and dark): lit ("on") and unlit ("off") track centre and ends, the knob
# and the mid marker.
slider() { # folder lit-track knob
  local d="$out/$1"
  convert -size 8x6 xc:"$2" -depth 8 "PNG32:$d/on-centre.png"
  convert -size 3x6 xc:"$2" -depth 8 "PNG32:$d/on-cote-gauche.png"
  convert -size 3x6 xc:"$2" -depth 8 "PNG32:$d/on-cote-droit.png"
  convert -size 10x10 xc:none -fill "$3" -draw "roundrectangle 0,0 9,9 3,3" -depth 8 "PNG32:$d/on-slider.png"
  convert -size 2x4 xc:"#f2f2f2" -depth 8 "PNG32:$d/on-mid-centre.png"
  convert -size 8x6 xc:"#3c3f48" -depth 8 "PNG32:$d/off-centre.png"
  convert -size 3x6 xc:"#3c3f48" -depth 8 "PNG32:$d/off-cote-gauche.png"
  convert -size 3x6 xc:"#3c3f48" -depth 8 "PNG32:$d/off-cote-droit.png"
  convert -size 10x10 xc:none -fill "#7d818b" -draw "roundrectangle 0,0 9,9 3,3" -depth 8 "PNG32:$d/off-slider.png"
  convert -size 2x4 xc:"#5d616b" -depth 8 "PNG32:$d/off-mid-centre.png"
}
slider sliders "#d9822b" "#c9ccd3"
slider sliders/dark "#8a5a2e" "#a4a8b2"

# The frame over the audio level bars.
convert -size 60x8 xc:none -fill none -stroke "#3c3f48" -draw "rectangle 0,0 59,7" -depth 8 "PNG32:$out/skin/level-bar.png"

# The learn overlays: a translucent face in the colour of the kind of input being learned. They are
# stretched over the whole control, so they hold no text: the kit writes the kind's name over them.
overlay() { # file colour
  convert -size 40x20 xc:"$2" -depth 8 "PNG32:$out/skin/$1"
}
overlay midi-mapping.png "rgba(43,111,217,0.45)"
overlay keyboard-mapping.png "rgba(63,174,90,0.45)"
overlay osc-mapping.png "rgba(181,63,217,0.45)"

# The picture behind transparent visuals, and the splash picture.
# A checkerboard of 8-pixel squares as large as the source preview, so that it also shows where it
# is drawn stretched over a preview rather than tiled.
convert -size 16x16 xc:"#303238" -fill "#1e1f23" -draw "rectangle 0,0 7,7" -draw "rectangle 8,8 15,15" \
  -write mpr:tile +delete -size 320x240 tile:mpr:tile -depth 8 "PNG32:$out/AlphaBG.png"
# The source previewer's demo pictures: effects are shown on the first, transitions go from the
# second to the first.
convert -size 320x240 xc:"#d9822b" "${fontarg[@]}" -fill "#1b1c20" -pointsize 28 -gravity center \
  -annotate +0+0 "A" -quality 95 "$out/previewpicture1.jpg"
convert -size 320x240 xc:"#2b6fd9" "${fontarg[@]}" -fill "#f0f0f0" -pointsize 28 -gravity center \
  -annotate +0+0 "B" -quality 95 "$out/previewpicture2.jpg"
convert -size 400x300 gradient:"#1b1c20"-"#0d0d0f" "${fontarg[@]}" -fill "#d9822b" -pointsize 42 \
  -gravity center -annotate +0-30 "MORVANE" -fill "#7d818b" -pointsize 13 -annotate +0+18 \
  "live video mixer" -fill "#c9ccd3" -draw "rectangle 10,245 390,275" -quality 92 "$out/splash/image.jpg"
# The start-up dialog's picture, across the top of the dialog.
convert -size 600x200 gradient:"#1b1c20"-"#0d0d0f" "${fontarg[@]}" -fill "#d9822b" -pointsize 36 \
  -gravity center -annotate +0-10 "MORVANE" -quality 92 "$out/skin/startup.jpg"
# The about dialog's picture, down its left side.
convert -size 110x400 gradient:"#1b1c20"-"#0d0d0f" "${fontarg[@]}" -fill "#d9822b" -pointsize 16 \
  -gravity north -annotate +0+40 "MORVANE" -quality 92 "$out/skin/sidebar.jpg"

# Library icons (effects and transitions without a picture of their own), the picture shown when
# memory runs out, and the audio-only visual.
icon2() { # unused size label output
  convert -size "$2" xc:"#26282e" -fill "#7d818b" "${fontarg[@]}" -pointsize 9 -gravity center \
    -annotate +0+0 "$3" -depth 8 "$4"
}
icon2 "" 32x24 FX "PNG32:$out/effects/effect_small.png"
icon2 "" 32x24 TR "PNG32:$out/transitions/transition_small.png"
icon2 "" 96x72 TRANSITION "PNG32:$out/transitions/transition.png"
icon2 "" 320x240 "OUT OF MEMORY" "PNG32:$out/OOM.png"
icon2 "" 320x240 "AUDIO ONLY" "$out/audio/Audio Only.jpg"

# The editors: the mask editor's four cursors (the upper pair marks the kept band, the lower pair
# the soft edges), the loop editor's begin and end handles and playing marker, the position
# editor's picture of the output and its sizer, the keystone editor's corner handle.
mkdir -p "$out/maskingcontrol" "$out/playbackcontrol" "$out/positionsizecontrol" "$out/keystonecontrol"
shape() { # folder file size colour polygon
  convert -size "$3" xc:none -fill "$4" -stroke "#121212" -strokewidth 1 -draw "polygon $5" -depth 8 \
    "PNG32:$out/$1/$2"
}
shape maskingcontrol top_left_cursor.png 8x8 "#d9822b" "0,0 7,0 7,7"
shape maskingcontrol top_right_cursor.png 8x8 "#d9822b" "0,0 7,0 0,7"
shape maskingcontrol bottom_left_cursor.png 8x8 "#a4a8b2" "7,0 7,7 0,7"
shape maskingcontrol bottom_right_cursor.png 8x8 "#a4a8b2" "0,0 7,7 0,7"
shape playbackcontrol begin_frame.png 7x6 "#3fae5a" "6,0 6,5 0,5"
shape playbackcontrol end_frame.png 7x6 "#c8322d" "0,0 6,5 0,5"
shape playbackcontrol current_frame.png 7x6 "#d8d8d8" "0,0 6,0 3,5"
convert -size 96x72 xc:"#15161a" -stroke "#2e3038" -draw "line 32,0 32,71" -draw "line 64,0 64,71" \
  -draw "line 0,24 95,24" -draw "line 0,48 95,48" -fill none -stroke "#4b4e56" -draw "rectangle 0,0 95,71" \
  -depth 8 "PNG32:$out/positionsizecontrol/background.png"
convert -size 96x72 xc:"#1d1e22" -fill none -stroke "#2a2c31" -draw "rectangle 0,0 95,71" -depth 8 \
  "PNG32:$out/positionsizecontrol/background_inactive.png"
convert -size 6x6 xc:"#d9822b" -depth 8 "PNG32:$out/positionsizecontrol/sizer.png"
convert -size 9x9 xc:none -fill "#d9822b" -stroke "#121212" -draw "rectangle 0,0 8,8" -fill "#121212" \
  -draw "point 4,4" -depth 8 "PNG32:$out/keystonecontrol/sizer.png"

# The trigger cells: the state strip under each picture (three pieces, 10 + centre + 10, 12 high),
# idle ("off", dark keys "off2") and running in eleven fade frames ("on", "on_90p" ... "on_0p"),
# the edit corner, and the small icons of the copy mode, masking, priority and layer assignment.
mkdir -p "$out/cell" "$out/matrixcell" "$out/midikeyboard" "$out/panels"
strip() { # name colour
  convert -size 10x12 xc:none -fill "$2" -draw "roundrectangle 0,1 12,10 3,3" -depth 8 "PNG32:$out/cell/$1-left.png"
  convert -size 10x12 xc:none -fill "$2" -draw "roundrectangle -3,1 9,10 3,3" -depth 8 "PNG32:$out/cell/$1-right.png"
  convert -size 4x12 xc:none -fill "$2" -draw "rectangle 0,1 3,10" -depth 8 "PNG32:$out/cell/$1-center.png"
}
strip off "#3c3f48"
strip off2 "#24262b"
fade=("" _90p _80p _70p _60p _50p _40p _30p _20p _10p _0p)
for i in $(seq 0 10); do
  level=$((100 - i * 7))
  strip "on${fade[$i]}" "rgb($((217 * level / 100)),$((130 * level / 100)),$((43 * level / 100)))"
  strip "on2${fade[$i]}" "rgb($((160 * level / 100)),$((96 * level / 100)),$((32 * level / 100)))"
done
convert -size 14x12 xc:none -fill "#3c3f48" -draw "roundrectangle 1,1 12,10 2,2" -fill "#a4a8b2" \
  -draw "polygon 4,8 9,3 10,4 5,9" -depth 8 "PNG32:$out/cell/edit-off.png"
convert -size 14x12 xc:none -fill "#d9822b" -draw "roundrectangle 1,1 12,10 2,2" -fill "#121212" \
  -draw "polygon 4,8 9,3 10,4 5,9" -depth 8 "PNG32:$out/cell/edit-on.png"
small() { # file colour label
  convert -size 10x10 xc:"$2" "${fontarg[@]}" -pointsize 7 -fill "#f2f2f2" -gravity center \
    -annotate +0+0 "$3" -depth 8 "PNG32:$out/cell/$1"
}
for i in 1 2 3 4 5 6; do small "copy-$i-a.png" "#2b6fd9" "$i"; done
for i in 2 3 4 5 6; do small "mask-$i-a.png" "#3fae5a" "$i"; done
small priority-1-a.png "#c8322d" "P"
small priority-2-a.png "#c8322d" "!"
for i in 1 2 3 4 5 6 7 8; do small "assignment-$i.png" "#7d818b" "$i"; done

# The matrix cells' frames: four corners and four edges of 4 pixels, idle, held, preview-cell mode
# and shown in the parameter panel.
frame() { # set colour
  local d="$out/matrixcell/$1"
  mkdir -p "$d"
  for p in center-top center-bot; do convert -size 4x4 xc:"$2" -depth 8 "PNG32:$d/$p.png"; done
  for p in center-left center-right; do convert -size 4x4 xc:"$2" -depth 8 "PNG32:$d/$p.png"; done
  for p in corner-top-left corner-top-right corner-bot-left corner-bot-right; do
    convert -size 4x4 xc:"$2" -depth 8 "PNG32:$d/$p.png"
  done
}
frame off "#2a2c33"
frame on "#d9822b"
frame grey "#5d616b"
frame light_grey "#a4a8b2"

# The piano keys: six-pixel edges and corners of white and black keys, normal, active and selected.
keys() { # prefix colour parts...
  local prefix="$1" colour="$2"
  shift 2
  for part in "$@"; do convert -size 6x6 xc:"$colour" -depth 8 "PNG32:$out/midikeyboard/${prefix}${part}.png"; done
}
white="left right top bottom top_left top_right bottom_left bottom_right corner_right corner_left"
black="left right top bottom top_left top_right bottom_left bottom_right"
keys wk_ "#8d9099" $white
keys wka_ "#d9822b" $white
keys wks_ "#c9ccd3" $white
keys bk_ "#0d0d0f" $black
keys bka_ "#d9822b" $black
keys bks_ "#a4a8b2" $black

# The tab icons of the bank notebooks: the bank that controllers play, and the others.
convert -size 10x10 xc:none -fill "#d9822b" -draw "circle 5,5 5,1" -depth 8 "PNG32:$out/panels/active-bank.png"
convert -size 10x10 xc:none -fill "#3c3f48" -draw "circle 5,5 5,1" -depth 8 "PNG32:$out/panels/unactive-bank.png"

# The browsers: the bank strips' buttons, the source previewer's buttons and the tree icons.
for n in $(seq 1 32); do button "bank-$n" "$n" "#d9822b" 14; done
button previous "<" "#d9822b" 20
button next ">" "#d9822b" 20
button cell-preview CELL "#d9822b" 34
button preview-play PLAY "#d9822b" 40
button preview-pause PAUSE "#d9822b" 40
button preview-stop STOP "#d9822b" 40
button preview-auto AUTO "#3fae5a" 40
button preview-playmode AUDIO "#3fae5a" 40
treeicon() { # file colour label
  convert -size 15x15 xc:none -fill "$2" -draw "roundrectangle 0,1 14,13 2,2" -fill "#121212" \
    "${fontarg[@]}" -pointsize 7 -gravity center -annotate +0+0 "$3" -depth 8 "PNG32:$out/skin/$1"
}
treeicon effects.png "#d9822b" FX
treeicon transitions.png "#2b6fd9" TR
treeicon cameras.png "#3fae5a" CA
treeicon generators.png "#b53fd9" GE
treeicon texts.png "#c9ccd3" TX
treeicon quartz-composer.png "#7d818b" QC

# The notebooks: the tab strip's title (left, right, a centre repeated between), the selected and
# unselected tabs (left corner, a centre repeated between, right corner; the selected one lit by an
# amber line), and the frame the dock art draws around a tab pane (corners and bars, 2 px).
mkdir -p "$out/panels/tab/selected" "$out/panels/tab/unselected" "$out/panels/properties"
gradient_piece() { # file width height top bottom
  convert -size "$2x$3" gradient:"$4"-"$5" -depth 8 "PNG32:$out/$1"
}
gradient_piece panels/9_title_left.png 12 40 "#202127" "#141518"
gradient_piece panels/10_title_right.png 12 40 "#202127" "#141518"
gradient_piece panels/11_title_center.png 8 40 "#202127" "#141518"
gradient_piece skin/logo-center.png 8 45 "#24252b" "#131417"
tab() { # folder fill edge accent
  local d="$out/panels/tab/$1"
  convert -size 16x34 xc:none -fill "$2" -stroke "$3" -strokewidth 1 -draw "roundrectangle 0,3 15,40 5,5" \
    -stroke none -fill "$4" -draw "rectangle 4,3 11,4" -depth 8 "PNG32:$d/corners.png"
  convert "$d/corners.png" -crop 8x34+0+0 +repage -depth 8 "PNG32:$d/1_left_corner.png"
  convert "$d/corners.png" -crop 8x34+8+0 +repage -depth 8 "PNG32:$d/3_right_corner.png"
  convert -size 8x34 xc:none -fill "$2" -draw "rectangle 0,3 7,33" -fill "$3" -draw "line 0,3 7,3" \
    -fill "$4" -draw "rectangle 0,3 7,4" -depth 8 "PNG32:$d/2_center_fill.png"
  rm -f "$d/corners.png"
}
tab selected "#3a3d46" "#5d616b" "#d9822b"
tab unselected "#24262c" "#34363e" "#24262c"
dock_piece() { # file w h colour
  convert -size "$2x$3" xc:"$4" -depth 8 "PNG32:$out/panels/$1"
}
for f in 1_top_left_corner.png 3_top_right_corner.png 6_bot_left_corner.png 8_bot_right_corner.png; do
  dock_piece "$f" 2 2 "#2f3139"
done
dock_piece 2_top_center_bar.png 8 2 "#2f3139"
dock_piece 7_bot_center_bar.png 8 2 "#2f3139"
dock_piece 4_left_center_bar.png 2 8 "#2f3139"
dock_piece 5_right_center_bar.png 2 8 "#2f3139"

# The properties frame of the rounded panels: 4 px edges and rounded corners around the panel's
# colour.
rounded() { # folder fill edge
  local d="$out/$1"
  mkdir -p "$d"
  convert -size 8x8 xc:none -fill "$2" -stroke "$3" -strokewidth 1 -draw "roundrectangle 0,0 7,7 3,3" \
    -depth 8 "PNG32:$d/corners.png"
  convert "$d/corners.png" -crop 4x4+0+0 +repage -depth 8 "PNG32:$d/corner-top-left.png"
  convert "$d/corners.png" -crop 4x4+4+0 +repage -depth 8 "PNG32:$d/corner-top-right.png"
  convert "$d/corners.png" -crop 4x4+0+4 +repage -depth 8 "PNG32:$d/corner-bot-left.png"
  convert "$d/corners.png" -crop 4x4+4+4 +repage -depth 8 "PNG32:$d/corner-bot-right.png"
  convert -size 8x4 xc:"$2" -fill "$3" -draw "line 0,0 7,0" -depth 8 "PNG32:$d/center-top.png"
  convert -size 8x4 xc:"$2" -fill "$3" -draw "line 0,3 7,3" -depth 8 "PNG32:$d/center-bot.png"
  convert -size 4x8 xc:"$2" -fill "$3" -draw "line 0,0 0,7" -depth 8 "PNG32:$d/center-left.png"
  convert -size 4x8 xc:"$2" -fill "$3" -draw "line 3,0 3,7" -depth 8 "PNG32:$d/center-right.png"
  rm -f "$d/corners.png"
}
rounded panels/properties "#222329" "#3c3f48"

# The knobs: 21 positions of a knob (1.png to 21.png, a lit arc growing over 270 degrees, from the
# lower left for the positive knob and from the top for the bipolar ones) and the inactive look
# (0.png); the value label goes below the knob.
knob() { # folder size centre radius bipolar
  local d="$out/rotary/$1" w="${2%x*}" h="${2#*x}" c="$3" r="$4"
  local cx="${c%,*}" cy="${c#*,}"
  mkdir -p "$d"
  local box="$((cx - r)),$((cy - r)) $((cx + r)),$((cy + r))"
  for i in $(seq 0 20); do
    local a=$((135 + i * 27 / 2)) from to
    if [ "$5" = 1 ]; then
      if [ "$a" -lt 270 ]; then from=$a; to=270; else from=270; to=$a; fi
    else
      from=135; to=$a
    fi
    local ex ey
    ex=$(awk -v a="$a" -v c="$cx" -v r="$r" 'BEGIN { printf "%d", c + (r - 2) * cos(a * 3.14159265 / 180) }')
    ey=$(awk -v a="$a" -v c="$cy" -v r="$r" 'BEGIN { printf "%d", c + (r - 2) * sin(a * 3.14159265 / 180) }')
    convert -size "${w}x${h}" xc:none -fill "#26282e" -stroke none -draw "circle $cx,$cy $((cx + r - 3)),$cy" \
      -fill none -stroke "#3c3f48" -strokewidth 2 -draw "arc $box 135,405" -stroke "#d9822b" \
      -draw "arc $box $from,$to" -stroke "#c9ccd3" -strokewidth 2 -draw "line $cx,$cy $ex,$ey" \
      -depth 8 "PNG32:$d/$((i + 1)).png"
  done
  convert -size "${w}x${h}" xc:none -fill "#1d1e22" -stroke none -draw "circle $cx,$cy $((cx + r - 3)),$cy" \
    -fill none -stroke "#2a2c31" -strokewidth 2 -draw "arc $box 135,405" -depth 8 "PNG32:$d/0.png"
}
knob positive 48x38 24,11 9 0
knob negative_positive 48x38 24,11 9 1
knob negative_positive_mini 40x34 20,10 8 1

# The jog wheel seen from the front: ridges that roll by 2 px from one of the five pictures to the
# next, and the flat inactive look.
mkdir -p "$out/scratch"
for i in 1 2 3 4 5; do
  ridges=""
  for x in $(seq $(((i - 1) * 2)) 10 101); do ridges="$ridges line $x,4 $x,29"; done
  convert -size 102x34 gradient:"#3a3d46"-"#1b1c20" -fill none -stroke "#0c0c0e" -strokewidth 2 \
    -draw "$ridges" -stroke "#5d616b" -strokewidth 1 -draw "roundrectangle 0,0 101,33 6,6" \
    -depth 8 "PNG32:$out/scratch/jogwheel-$i.png"
done
convert -size 102x34 xc:"#1d1e22" -fill none -stroke "#2a2c31" -draw "roundrectangle 0,0 101,33 6,6" \
  -depth 8 "PNG32:$out/scratch/jogwheel-0.png"

# The source previewer's marker, below its track.
shape playbackcontrol current_frame_up.png 9x7 "#d8d8d8" "4,0 8,6 0,6"

# The tempo button's faces (the master panel switches them on the beat), the blend-mode button's
# label looks, and a stretchable button's eight pieces.
mkdir -p "$out/buttons/masterpreview"
face() { # file fill border
  convert -size 48x24 xc:none -fill "$2" -stroke "$3" -strokewidth 1 -draw "roundrectangle 0,0 47,23 4,4" \
    -depth 8 "PNG32:$out/buttons/masterpreview/$1"
}
face autopilot-dark-bpm.png "#26282e" "#3c3f48"
face autopilot-bpm.png "#d9822b" "#d9822b"
labelface() { # state fill border
  convert -size 96x24 xc:none -fill "$2" -stroke "$3" -strokewidth 1 -draw "roundrectangle 0,0 95,23 4,4" \
    -depth 8 "PNG32:$out/buttons/blendmode-$1.png"
}
labelface on "#d9822b" "#d9822b"
labelface off "#2a2c33" "#3c3f48"
labelface disabled "#1d1e22" "#2a2c31"
stretch() { # state fill edge
  local b="$out/buttons/masterpreview/deck"
  convert -size 24x6 xc:none -fill "$2" -stroke "$3" -draw "roundrectangle 0,0 23,11 4,4" -crop 24x6+0+0 \
    +repage -depth 8 "PNG32:$b-top-$1.png"
  convert -size 24x4 xc:"$2" -fill "$3" -draw "line 0,0 0,3" -draw "line 23,0 23,3" -depth 8 "PNG32:$b-back-$1.png"
  convert -size 24x12 xc:"$2" -fill "$3" -draw "line 0,0 0,11" -draw "line 23,0 23,11" \
    -draw "rectangle 8,5 15,6" -depth 8 "PNG32:$b-center-$1.png"
  convert -size 24x12 xc:none -fill "$2" -stroke "$3" -draw "roundrectangle 0,0 23,11 4,4" -crop 24x6+0+6 \
    +repage -depth 8 "PNG32:$b-bot-$1.png"
}
stretch on "#d9822b" "#f0a050"
stretch off "#2a2c33" "#3c3f48"

# The layer strips: the layer numbers, kill, play and edit, the deck buttons in two sizes, the
# transparency knob, the output panels' buttons and the parameter-group locks.
mkdir -p "$out/layers/small" "$out/buttons/small" "$out/output"
sizedbutton() { # folder base label size [on-colour]
  local folder="$1" base="$2" label="$3" size="$4" on="${5:-#d9822b}"
  local w="${size%x*}" h="${size#*x}"
  draw() { # state background border text-colour
    convert -size "$size" xc:none -fill "$2" -stroke "$3" -strokewidth 1 \
      -draw "roundrectangle 0,0 $((w - 1)),$((h - 1)) 3,3" -stroke none -fill "$4" \
      "${fontarg[@]}" -pointsize 8 -gravity center -annotate +0+0 "$label" \
      -depth 8 "PNG32:$out/$folder/${base}-$1.png"
  }
  draw off "#2a2c33" "#3c3f48" "#a4a8b2"
  draw on "$on" "$on" "#121212"
  draw disabled "#1d1e22" "#2a2c31" "#4b4e56"
}
for pair in "layers 26x26 buttons" "layers/small 22x22 buttons/small"; do
  set -- $pair
  for n in 1 2 3 4 5 6 7 8; do sizedbutton "$1" "layer-$n" "$n" "$2" "#3fae5a"; done
  sizedbutton "$1" layer-x "X" "$2" "#c8322d"
  sizedbutton "$1" layer-play ">" "$2"
  sizedbutton "$1" layer-edit "E" "$2"
  sizedbutton "$3" preview-deck-a "A" "$2" "#2b6fd9"
  sizedbutton "$3" preview-deck-b "B" "$2" "#b53fd9"
done
sizedbutton output output-trans-A "A" 18x16 "#2b6fd9"
sizedbutton output output-trans-B "B" 18x16 "#b53fd9"
sizedbutton output output-edit "E" 18x16
sizedbutton output output "O" 18x16
sizedbutton output output-delete "X" 18x16 "#c8322d"
button lock-effect EFFECT "#d9822b" 54
button lock-mixing MIXING "#d9822b" 54
button lock-position POSITION "#d9822b" 54
for d in sliders sliders/dark; do
  convert -size 6x12 xc:none -fill "#c9ccd3" -draw "rectangle 0,0 5,11" -depth 8 "PNG32:$out/$d/on-slider-transp.png"
  convert -size 6x12 xc:none -fill "#7d818b" -draw "rectangle 0,0 5,11" -depth 8 "PNG32:$out/$d/off-slider-transp.png"
done

"$(dirname "$0")/make-parameter-skins.sh" "$root"
cp "$colormap" "$out/colormap.xml"

# The master section: automatic play, tempo faces (34 x 34, switched on the beat), the preview
# decks' pieces, the brightness and contrast icons; the crossfaders' Full A and B, the global
# crossfader's knob and highlight, the mixer insertion, the transition stepping and the ten
# transition presets.
button autopilot AUTO "#d9822b" 34
button autopilot-settings SET "#d9822b" 34
for f in autopilot-dark-bpm.png:"#26282e":"#3c3f48" autopilot-bpm.png:"#d9822b":"#d9822b"; do
  IFS=: read -r file fill border <<< "$f"
  convert -size 34x34 xc:none -fill "$fill" -stroke "$border" -strokewidth 1 \
    -draw "roundrectangle 0,0 33,33 4,4" -depth 8 "PNG32:$out/buttons/$file"
done
for deck in a b; do
  for state in on:"#d9822b":"#121212" off:"#2a2c33":"#a4a8b2"; do
    IFS=: read -r s colour text <<< "$state"
    for piece in top back bot; do
      convert -size 46x8 xc:"$colour" -depth 8 "PNG32:$out/buttons/masterpreview/m_preview-$deck-$piece-$s.png"
    done
    # The centre carries the deck's letter.
    convert -size 46x24 xc:"$colour" -fill "$text" "${fontarg[@]}" -pointsize 14 -gravity center \
      -annotate +0+0 "${deck^^}" -depth 8 "PNG32:$out/buttons/masterpreview/m_preview-$deck-center-$s.png"
  done
done
convert -size 34x34 xc:none -fill none -stroke "#a4a8b2" -strokewidth 2 -draw "circle 17,17 17,7" \
  -depth 8 "PNG32:$out/skin/brightness-big.png"
convert -size 34x34 xc:none -fill "#a4a8b2" -draw "circle 17,17 17,7" -fill "#26282e" \
  -draw "rectangle 17,7 27,27" -depth 8 "PNG32:$out/skin/contrast-big.png"
button gp_transition-a "FULL A" "#d9822b" 40
button gp_transition-b "FULL B" "#d9822b" 40
button g_transition-a "FULL A" "#d9822b" 40
button g_transition-b "FULL B" "#d9822b" 40
button output-insert MIXER "#d9822b" 54
button btn_list-prev "<" "#d9822b" 20
button btn_list-next ">" "#d9822b" 20
for d in sliders sliders/dark; do
  convert -size 10x10 xc:none -fill "#c9ccd3" -draw "roundrectangle 0,0 9,9 3,3" -depth 8 "PNG32:$out/$d/on-slider-transp.png"
  convert -size 10x10 xc:none -fill "#7d818b" -draw "roundrectangle 0,0 9,9 3,3" -depth 8 "PNG32:$out/$d/off-slider-transp.png"
  convert -size 10x10 xc:none -fill "#f0a050" -draw "roundrectangle 0,0 9,9 3,3" -depth 8 "PNG32:$out/$d/hslider-caret-hilite-empty.png"
done
mkdir -p "$out/buttons/transition"
for n in 1 2 3 4 5 6 7 8 9 10; do
  button "trans_preset_$n" "$n" "#d9822b" 22 buttons/transition
done
# The camera icons (a camera's snapshot in the browsers): a camera body, its lens and its number.
mkdir -p "$out/cameras"
for n in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16; do
  convert -size 160x120 xc:"#26282e" -fill "#5d616b" -draw "roundrectangle 30,38 118,96 8,8" \
    -draw "polygon 118,55 140,44 140,90 118,79" -fill "#121212" -draw "circle 74,67 74,49" \
    -fill "#d9822b" "${fontarg[@]}" -pointsize 18 -gravity northwest -annotate +8+6 "$n" \
    -quality 90 "JPEG:$out/cameras/camera$n.jpg"
done
