#!/usr/bin/env bash
# Draws the program's icon (ImageMagick): three layers stacked on the stage grey, the top one in the
# theme's orange. make-icon.sh OUT.png (256 x 256).
set -euo pipefail
convert -size 256x256 xc:none -fill "#1b1c20" -stroke "#3a3d45" -strokewidth 6 \
  -draw "roundrectangle 8,8 247,247 36,36" \
  -stroke none -fill "#4a4f5a" -draw "roundrectangle 44,52 172,140 10,10" \
  -fill "#7d818b" -draw "roundrectangle 64,84 192,172 10,10" \
  -fill "#d9822b" -draw "roundrectangle 84,116 212,204 10,10" \
  -fill "#1b1c20" -draw "polygon 132,136 132,184 172,160" \
  -depth 8 "PNG32:$1"
