#!/usr/bin/env bash
# Draws the "Dark" theme's skin pictures with ImageMagick into OUT/bitmaps/dark: one consistent
# low-glare look for a dark stage (charcoal panels, grey text, amber for "on", red for blackout).
# Usage: make-theme.sh OUT COLORMAP
set -euo pipefail
out="$1/bitmaps/dark"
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

# The learn overlays: a translucent face with the kind of input being learned.
overlay() { # file colour label
  convert -size 40x20 xc:"$2" "${fontarg[@]}" -pointsize 9 \
    -fill "#ffffff" -gravity west -annotate +3+0 "$3" -depth 8 "PNG32:$out/skin/$1"
}
overlay midi-mapping.png "rgba(43,111,217,0.45)" MIDI
overlay keyboard-mapping.png "rgba(63,174,90,0.45)" KEY
overlay osc-mapping.png "rgba(181,63,217,0.45)" OSC

# The picture behind transparent visuals, and the splash picture.
convert -size 16x16 pattern:checkerboard -fill "#303238" -opaque white -fill "#1e1f23" -opaque black \
  -depth 8 "PNG32:$out/AlphaBG.png"
convert -size 400x300 gradient:"#1b1c20"-"#0d0d0f" "${fontarg[@]}" -fill "#d9822b" -pointsize 42 \
  -gravity center -annotate +0-30 "MORVANE" -fill "#7d818b" -pointsize 13 -annotate +0+18 \
  "live video mixer" -fill "#c9ccd3" -draw "rectangle 10,245 390,275" -quality 92 "$out/splash/image.jpg"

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

cp "$colormap" "$out/colormap.xml"
