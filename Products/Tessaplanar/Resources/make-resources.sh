#!/usr/bin/env bash
# Draws Tessaplanar's compiled-in pictures with ImageMagick (the dark stage look of Morvane's theme)
# and writes the resource list for rcc: the window icon, the skin of the main window's buttons, the
# segment interpolation icons, the test pictures of the sources panel and the engine's small images.
# Usage: make-resources.sh OUT TEAMTXT   (writes OUT/tessaplanar.qrc and the pictures below OUT)
set -euo pipefail
out=$1
team=$2
skin="$out/bitmaps/Bin/bitmaps"
data="$out/data"
mkdir -p "$skin" "$data"

font="DejaVu-Sans"
if ! convert -list font 2>/dev/null | grep -q "Font: $font\$"; then font=""; fi
fontarg=()
[ -n "$font" ] && fontarg=(-font "$font")

# button NAME FACE EDGE GLYPHCOLOUR GLYPH: a 31 x 24 rounded face with a drawn glyph.
button() {
  convert -size 31x24 xc:none -fill "$2" -stroke "$3" -strokewidth 1 -draw "roundrectangle 0,0 30,23 4,4" \
    -stroke "$4" -strokewidth 2 -fill none -draw "$5" -depth 8 "PNG32:$skin/$1"
}
# family BASE OFF ON HOVER GLYPH: the three states of one button.
family() {
  button "$1$2" "#373f4b" "#1f2327" "#9aa3b0" "$5"
  button "$1$3" "#3f6ab6" "#1f2327" "#ffffff" "$5"
  button "$1$4" "#4f5b6a" "#1f2327" "#dcdcdc" "$5"
}
family showBrowserButton -Off.png -On.png -Hover.png "rectangle 7,6 12,17 line 15,6 24,6 line 15,11 24,11 line 15,16 24,16"
family showCropButton -Off.png -On.png -Hover.png "line 9,4 9,18 line 5,8 22,8 line 22,8 22,20 line 9,18 26,18"
family globalSnapButton -Off.png -On.png -Hover.png "arc 8,5 23,20 180,360 line 8,12 8,19 line 23,12 23,19"
family globalFullScreenButton -Off.png -On.png -Hover.png "rectangle 6,5 25,18 line 12,21 19,21"
family linkAnchorMovement -off.png -on.png -hover.png "circle 10,12 14,12 circle 21,12 25,12 line 14,12 17,12"
family showCursorButton -off.png -on.png -hover.png "polygon 10,4 10,19 14,15 18,21 20,20 16,14 21,14"
family showEditInfoButton -off.png -on.png -hover.png "line 15,10 15,18 point 15,6 circle 15,12 15,3"
family showFlashButton -off.png -on.png -hover.png "polyline 18,3 10,13 16,13 12,21 22,10 16,10 20,3"
family addPoint -off.png -on.png -hover.png "circle 15,12 15,8 line 15,5 15,19 line 8,12 22,12"
family addPointHorizontal -off.png -on.png -hover.png "line 5,12 25,12 circle 15,12 15,10 line 15,4 15,8"
family addPointVertical -off.png -on.png -hover.png "line 15,3 15,21 circle 15,12 17,12 line 21,12 25,12"
family removePointHorizontal -off.png -on.png -hover.png "line 5,12 25,12 line 12,5 18,5"
family removePointVertical -off.png -on.png -hover.png "line 15,3 15,21 line 20,9 20,15"
family resetGridButton -off.png -on.png -hover.png "arc 8,5 23,20 30,330 line 23,8 23,13 line 23,13 18,13"
family addOutputButton -off.png -on.png -hover.png "rectangle 6,6 21,17 line 24,4 24,10 line 21,7 27,7"
family expandAllButton -off.png -on.png -hover.png "polyline 9,8 15,14 21,8 polyline 9,13 15,19 21,13"
family collapseAllButton -off.png -on.png -hover.png "polyline 9,14 15,8 21,14 polyline 9,19 15,13 21,19"
for name in surfaceVisible surfaceLock activateGroupButton; do
  button "$name-on.png" "#3f6ab6" "#1f2327" "#ffffff" "circle 15,12 15,7"
  button "$name-off.png" "#373f4b" "#1f2327" "#9aa3b0" "circle 15,12 15,7"
done
for name in Close-icon Eject-icon; do
  button "$name.png" "#4f5b6a" "#1f2327" "#ffffff" "line 10,7 20,17 line 20,7 10,17"
  button "${name}Off.png" "#373f4b" "#1f2327" "#9aa3b0" "line 10,7 20,17 line 20,7 10,17"
done
button tempButtonOn.png "#3f6ab6" "#1f2327" "#ffffff" "rectangle 10,8 20,16"
button tempButtonOff.png "#373f4b" "#1f2327" "#9aa3b0" "rectangle 10,8 20,16"
button Add-icon.png "#373f4b" "#1f2327" "#dcdcdc" "line 15,6 15,18 line 9,12 21,12"
button addRectangleButton.png "#373f4b" "#1f2327" "#dcdcdc" "rectangle 8,7 22,17"
button addTriangleButton.png "#373f4b" "#1f2327" "#dcdcdc" "polygon 15,5 23,18 7,18"
button icon_mousefullscreen.png "#373f4b" "#1f2327" "#dcdcdc" "polygon 10,4 10,19 14,15 18,21 20,20 16,14 21,14"
# Small pieces of the lists, fields and boxes.
small() { convert -size "$2" xc:none -fill "$3" -stroke "$4" -draw "$5" -depth 8 "PNG32:$skin/$1"; }
small branch-closed.png 12x12 "#dcdcdc" none "polygon 3,2 9,6 3,10"
small branch-open.png 12x12 "#dcdcdc" none "polygon 2,3 10,3 6,9"
small branch-end.png 12x12 none "#5c6673" "line 6,0 6,6 line 6,6 12,6"
small branch-more.png 12x12 none "#5c6673" "line 6,0 6,12 line 6,6 12,6"
small vline.png 12x12 none "#5c6673" "line 6,0 6,12"
small checkbox-check.png 16x16 "#3f6ab6" "#89929f" "roundrectangle 0,0 15,15 3,3"
convert "$skin/checkbox-check.png" -stroke white -strokewidth 2 -fill none -draw "polyline 4,8 7,11 12,4" \
  -depth 8 "PNG32:$skin/checkbox-check.png"
small checkbox-uncheck.png 16x16 "#272c33" "#89929f" "roundrectangle 0,0 15,15 3,3"
small combobox-arrows.png 11x22 "#dcdcdc" none "polygon 1,9 10,9 5,3 polygon 1,13 10,13 5,19"
small spinbox-frame.png 85x30 "#272c33" none "rectangle 0,0 84,29"
small spinbox-arrow-up.png 9x6 "#dcdcdc" none "polygon 0,5 8,5 4,0"
small spinbox-arrow-down.png 9x6 "#dcdcdc" none "polygon 0,0 8,0 4,5"
small spinbox-button-up.png 17x15 "#373f4b" none "rectangle 0,0 16,14"
small spinbox-button-down.png 17x15 "#373f4b" none "rectangle 0,0 16,14"
small spinbox-button-up-pressed.png 17x15 "#282c33" none "rectangle 0,0 16,14"
small spinbox-button-down-pressed.png 17x15 "#282c33" none "rectangle 0,0 16,14"
for f in up down; do
  for p in "" "-pressed"; do
    if [ "$f" = up ]; then g="polygon 4,10 12,10 8,5"; else g="polygon 4,5 12,5 8,10"; fi
    convert "$skin/spinbox-button-$f$p.png" -fill "#dcdcdc" -stroke none -draw "$g" -depth 8 "PNG32:$skin/spinbox-button-$f$p.png"
  done
done
small toolbutton-arrow.png 9x10 "#dcdcdc" none "polygon 0,3 8,3 4,8"
convert -size 108x25 xc:none "${fontarg[@]}" -pointsize 15 -fill "#9aa3b0" -gravity center \
  -annotate +0+0 "zentil" -depth 8 "PNG32:$skin/zentilLogo.png"

# The window icon: a warped quad on the stage blue.
convert -size 128x128 xc:none -fill "#272d34" -stroke "#3f6ab6" -strokewidth 4 \
  -draw "roundrectangle 4,4 123,123 18,18" -fill "#6097d1" -stroke white -strokewidth 3 \
  -draw "polygon 26,36 104,24 96,100 32,92" -depth 8 "PNG32:$out/bitmaps/Tessaplanar.png"
for i in 1 2 3; do
  case $i in
    1) g="line 3,20 21,4" ;;
    2) g="bezier 3,20 3,4 21,20 21,4" ;;
    3) g="polyline 3,20 12,6 21,20" ;;
  esac
  convert -size 24x24 xc:"#373f4b" -stroke "#dcdcdc" -strokewidth 2 -fill none -draw "$g" \
    -depth 8 "PNG32:$out/bitmaps/GridInterpolationIcon$i.png"
done

# testcard FILE WIDTH HEIGHT: a grey grid with a centre circle and corner marks, for lining up.
testcard() {
  local w=$2 h=$3 step=$(( $3 / 12 ))
  local draw=""
  for ((x = 0; x <= w; x += step)); do draw+="line $x,0 $x,$h "; done
  for ((y = 0; y <= h; y += step)); do draw+="line 0,$y $w,$y "; done
  local r=$(( h / 3 ))
  convert -size "${w}x${h}" xc:"#3c4450" -stroke "#9aa3b0" -strokewidth 2 -draw "$draw" \
    -fill none -stroke white -strokewidth 4 -draw "circle $((w / 2)),$((h / 2)) $((w / 2 + r)),$((h / 2))" \
    -draw "line 0,0 $w,$h line $w,0 0,$h" -stroke "#e60000" -draw "rectangle 2,2 $((w - 3)),$((h - 3))" \
    -depth 8 "PNG24:$data/$1"
}
testcard "Test Image.png" 1280 989
testcard "Test Card 16x9.png" 1920 1080
testcard "Test Card 16x10.png" 1920 1200
testcard "Test Card 4x3.png" 1025 768
testcard testoutput.png 800 600
convert -size 180x50 xc:white -depth 8 "PNG24:$data/Blank.png"
convert -size 128x64 xc:"#373f4b" -fill "#6097d1" -draw "rectangle 4,4 59,59" -draw "rectangle 68,4 123,59" \
  -depth 8 "PNG32:$data/guibuttons1.png"
convert -size 16x16 xc:black -depth 8 "PNG24:$data/black.png"
convert -size 512x32 xc:"#272d34" "${fontarg[@]}" -pointsize 16 -fill "#dcdcdc" -gravity center \
  -annotate +0+0 "no surface selected" -depth 8 "PNG32:$data/cropmodenothing.png"

# The resource list: every picture drawn above, the about box's lines.
{
  echo '<RCC>'
  echo '  <qresource prefix="/">'
  (cd "$out" && find bitmaps data -type f -name '*.png' | LC_ALL=C sort) | while read -r f; do
    echo "    <file alias=\"$f\">$out/$f</file>"
  done
  echo "    <file alias=\"text/Docs/team.txt\">$team</file>"
  echo '  </qresource>'
  echo '</RCC>'
} >"$out/tessaplanar.qrc"
