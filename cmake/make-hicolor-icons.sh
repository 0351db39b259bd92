#!/usr/bin/env bash
# The desktop's icon sizes of a program's own icon (ImageMagick), none larger than the icon itself:
#   make-hicolor-icons.sh ICON.png NAME OUT   writes OUT/hicolor/<N>x<N>/apps/NAME.png
set -euo pipefail
icon=$1 name=$2 out=$3
side=$(identify -format '%w' "$icon")
for size in 16 22 24 32 48 64 128 256; do
    [ "$size" -le "$side" ] || continue
    mkdir -p "$out/hicolor/${size}x${size}/apps"
    convert "$icon" -filter Lanczos -resize "${size}x${size}" -depth 8 \
        "PNG32:$out/hicolor/${size}x${size}/apps/$name.png.part"
    mv "$out/hicolor/${size}x${size}/apps/$name.png.part" "$out/hicolor/${size}x${size}/apps/$name.png"
done
