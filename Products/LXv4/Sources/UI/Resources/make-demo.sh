#!/usr/bin/env bash
# Makes the demo content of the program folder: short clips (ffmpeg), stills (ImageMagick) and the
# two demo projects written by lxdemo through the model.
# Usage: make-demo.sh LXDEMO BIN-FOLDER
set -euo pipefail
lxdemo="$1"
content="$2/Content"
media="$content/Media"
mkdir -p "$media"
ffmpeg -v error -y -f lavfi -i "testsrc2=size=640x360:rate=30:duration=4" -c:v mjpeg -q:v 4 "$media/Test Pattern.mov"
ffmpeg -v error -y -f lavfi -i "mandelbrot=size=640x360:rate=30" -t 4 -c:v mjpeg -q:v 4 "$media/Mandelbrot.mov"
ffmpeg -v error -y -f lavfi -i "life=size=320x180:rate=30:mold=10:ratio=0.1:death_color=#101014:life_color=#d9822b" \
  -t 4 -vf scale=640:360:flags=neighbor -c:v mjpeg -q:v 4 "$media/Life.mov"
convert -size 640x360 gradient:"#d9822b"-"#1b1c20" -depth 8 "PNG24:$media/Amber Gradient.png"
convert -size 640x360 plasma:"#3fae5a"-"#101014" -blur 0x2 -depth 8 "PNG24:$media/Plasma.png"
"$lxdemo" "$content/Demo Mixer.lx" "$media/Test Pattern.mov" "$media/Mandelbrot.mov" "$media/Life.mov" \
  "$media/Amber Gradient.png" "$media/Plasma.png" "$media/Amber Gradient.png=Shader Invert" \
  "$media/Life.mov=Feedback Trails"
"$lxdemo" --live "$content/Demo Synth.lx" "$media/Life.mov" "$media/Plasma.png" "$media/Test Pattern.mov"
