#!/usr/bin/env bash
# Draws the skin pictures of the parameter pages and the layer control strip into OUT/bitmaps/dark,
# in the look of make-theme.sh: stepping and preset buttons, the radio items of the playback,
# priority, layer, masking and shape choices, the blend-mode menu icons, the placeholder pictures
# and the tab icons of the property groups.
# Usage: make-parameter-skins.sh OUT
set -euo pipefail
out="$1/bitmaps/dark"
mkdir -p "$out/buttons" "$out/skin" "$out/layers/lock_icons" "$out/maskingcontrol" "$out/positionsizecontrol"
font=DejaVu-Sans-Bold
if ! convert -list font 2>/dev/null | grep -q "Font: $font\$"; then font=""; fi
fontarg=()
[ -n "$font" ] && fontarg=(-font "$font")

# face FOLDER BASE LABEL WIDTH HEIGHT POINTSIZE: BASE-off.png, BASE-on.png, BASE-disabled.png
face() {
  local folder="$1" base="$2" label="$3" w="$4" h="$5" size="${6:-8}"
  draw() { # state background border text-colour
    convert -size "${w}x${h}" xc:none -fill "$2" -stroke "$3" -strokewidth 1 \
      -draw "roundrectangle 0,0 $((w - 1)),$((h - 1)) 3,3" -stroke none -fill "$4" \
      "${fontarg[@]}" -pointsize "$size" -gravity center -annotate +0+0 "$label" \
      -depth 8 "PNG32:$out/$folder/${base}-$1.png"
  }
  draw off "#2a2c33" "#3c3f48" "#a4a8b2"
  draw on "#d9822b" "#d9822b" "#121212"
  draw disabled "#1d1e22" "#2a2c31" "#4b4e56"
}

# Stepping, thumbnail, preset and output buttons.
face buttons prev-2 "<" 24 20 10
face buttons next-2 ">" 24 20 10
face buttons btn_list-prev "<" 20 20 10
face buttons btn_list-next ">" 20 20 10
face buttons create-thumb "THUMB" 44 20 7
face buttons rotation-mode "SPIN" 34 20 7
face buttons output_edit_groups "EDIT OUTPUTS" 90 22 7
face buttons previous "<" 22 20 10
face buttons next ">" 22 20 10
# The popup buttons carry their label themselves: a plain face with a small arrow at the right.
for state in off on disabled; do
  case $state in
    off) bg="#2a2c33" edge="#3c3f48" arrow="#a4a8b2" ;;
    on) bg="#d9822b" edge="#d9822b" arrow="#121212" ;;
    disabled) bg="#1d1e22" edge="#2a2c31" arrow="#4b4e56" ;;
  esac
  convert -size 110x20 xc:none -fill "$bg" -stroke "$edge" -draw "roundrectangle 0,0 109,19 3,3" \
    -stroke none -fill "$arrow" -draw "polygon 98,8 106,8 102,13" -depth 8 "PNG32:$out/buttons/popup-$state.png"
done

# Radio items, 19 pixels square.
item() { face buttons "$1" "$2" 19 19 6; }
item loop-lfwd ">>"; item loop-lbwd "<<"; item loop-ofwd ">"; item loop-obwd "<"; item loop-ping "<>"
item loop-inf "IN"; item loop-outf "OUT"; item loop-offwd ">|"; item loop-ofbwd "|<"; item loop-rj "RJ"
item loop-tc "TC"
item priority-background "BG"; item priority-none "-"; item priority-foreground "FG"
item layer-assign-none "S"
for n in 1 2 3 4 5 6 7 8; do item "layer-assign-$n" "$n"; done
item msk-none "-"; item msk-lum-br "LR"; item msk-lum-bp "LP"; item msk-chro-br "CR"; item msk-chro-bp "CP"
item shape-plane "PL"; item shape-cube "CU"; item shape-sphere "SP"

# The copy-mode menu's icons.
blend() { # file colour label
  convert -size 16x16 xc:"$2" -fill "#121212" "${fontarg[@]}" -pointsize 6 -gravity center -annotate +0+0 "$3" \
    -depth 8 "PNG32:$out/buttons/$1"
}
blend blnd-mix-on.png "#d9822b" "R"
blend blnd-inv-on.png "#d9822b" "I"
blend blnd-mult-on.png "#d9822b" "x"
blend blnd-add-on.png "#d9822b" "+"
blend blnd-subs-on.png "#d9822b" "-"
blend blnd-min-on.png "#d9822b" "m"
blend blnd-max-on.png "#d9822b" "M"
convert -size 16x16 xc:none -depth 8 "PNG32:$out/buttons/blnd_transparent.png"

# What the pages show for a target without visual, effect or transition.
placeholder() { # file label
  convert -size 96x72 xc:"#1b1c20" -fill none -stroke "#3c3f48" -draw "rectangle 0,0 95,71" -stroke none \
    -fill "#5d616b" "${fontarg[@]}" -pointsize 9 -gravity center -annotate +0+0 "$2" -depth 8 "PNG32:$out/skin/$1"
}
placeholder no_visual.png "NO VISUAL"
placeholder no_effect.png "NO EFFECT"
placeholder no_transition.png "NO TRANSITION"

# The tab icons of the effect, mixing and position groups.
tabicon() { # file polygon
  convert -size 12x12 xc:none -fill "#f2f2f2" -draw "$2" -depth 8 "PNG32:$out/layers/lock_icons/$1"
}
tabicon icn-fx-white.png "polygon 6,0 8,4 12,5 9,8 10,12 6,10 2,12 3,8 0,5 4,4"
tabicon icn-mixing-white.png "circle 4,6 4,2 circle 8,6 8,2"
tabicon icn-position-white.png "rectangle 1,1 10,10"

# The masking editor's ramps and the position editor's grid.
convert -size 200x38 gradient:"#000000"-"#ffffff" -rotate 90 -resize 200x38! -quality 92 "$out/maskingcontrol/luma_ramp.jpg"
convert -size 38x200 gradient: -rotate 90 -resize 200x38! -colorspace HSL -channel R -fx "i/w" -separate +channel \
  -size 200x38 xc:white -size 200x38 xc:gray50 -combine -set colorspace HSL -colorspace sRGB -quality 92 \
  "$out/maskingcontrol/chroma_ramp.jpg" 2>/dev/null ||
  convert -size 200x38 gradient:"#ff0000"-"#0000ff" -rotate 0 -quality 92 "$out/maskingcontrol/chroma_ramp.jpg"
[ -f "$out/positionsizecontrol/grid.png" ] ||
  convert -size 8x8 xc:none -fill "#3c3f48" -draw "point 0,0" -depth 8 "PNG32:$out/positionsizecontrol/grid.png"
