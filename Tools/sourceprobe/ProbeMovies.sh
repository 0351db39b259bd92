#!/bin/sh
# Makes an H.264 clip with ffmpeg, grabs it at several times and checks what each grab did
# (decoded, sought, jumped), the frame times and the written picture.
here=$(dirname "$0")
probe=$(readlink -f "$1")
. "$here/ScratchHome.sh"
# Two seconds: one second red, then one second blue; a key frame every second.
ffmpeg -v error -y -f lavfi -i color=c=red:size=64x48:rate=25:duration=1 \
    -f lavfi -i color=c=blue:size=64x48:rate=25:duration=1 \
    -filter_complex '[0:v][1:v]concat=n=2:v=1[v]' -map '[v]' -c:v libx264 -g 25 -bf 0 -pix_fmt yuv420p clip.mp4
"$probe" clip.mp4 frame.png --at 0,0.2,0.2,0.6,1.5,0.4 > out.txt
expect() {
    grep -qF "$1" out.txt || { echo "missing: $1"; cat out.txt; exit 1; }
}
expect "Name [clip.mp4] Player [FFMPEG Player] Info [h264 - RGB - 25.00 FPS] Size [64x48] Duration [1.960000]"
expect "Loader [FFMG]"
expect "Grab [0.000000] decoded [1] sought [no] jumped [no] frame [0.000000]"
expect "Grab [0.200000] decoded [5] sought [no] jumped [no] frame [0.200000]"
expect "Grab [0.200000] decoded [0] sought [no] jumped [no] frame [0.200000]"
expect "Grab [0.600000] decoded [10] sought [no] jumped [no] frame [0.600000]"
# The picture within half a frame of the time stands: 1.48 s for 1.5 s.
grep -q "^Grab \[1.500000\] decoded \[[0-9]*\] sought \[yes\] jumped \[yes\] frame \[1.480000\]" out.txt ||
    { echo "the jump to 1.5 s did not seek"; cat out.txt; exit 1; }
grep -q "^Grab \[0.400000\] decoded \[[0-9]*\] sought \[yes\] jumped \[no\] frame \[0.400000\]" out.txt ||
    { echo "the step back to 0.4 s did not seek"; cat out.txt; exit 1; }
# The last grab (0.4 s) is red.
colour=$(convert frame.png -format '%[fx:int(255*p{10,10}.r)],%[fx:int(255*p{10,10}.b)]' info:)
case "$colour" in 2[2-5][0-9],[0-3][0-9]|2[2-5][0-9],[0-9]) ;; *) echo "frame at 0.4 s is $colour"; exit 1 ;; esac
"$probe" clip.mp4 late.png --at 1.5 > /dev/null
colour=$(convert late.png -format '%[fx:int(255*p{10,10}.r)],%[fx:int(255*p{10,10}.b)]' info:)
case "$colour" in [0-3][0-9],2[2-5][0-9]|[0-9],2[2-5][0-9]) ;; *) echo "frame at 1.5 s is $colour"; exit 1 ;; esac
# ProRes is left to the second movie reader's handler, which plays it.
ffmpeg -v error -y -f lavfi -i color=c=red:size=64x48:rate=25:duration=1 -c:v prores_ks prores.mov
"$probe" prores.mov prores.png --at 0.5 > prores.txt 2>/dev/null || { echo "prores.mov did not open"; exit 1; }
grep -qF "Loader [AV  ]" prores.txt || { echo "prores.mov not opened by the AV handler"; cat prores.txt; exit 1; }
colour=$(convert prores.png -format '%[fx:int(255*p{10,10}.r)]' info:)
[ "$colour" -gt 240 ] || { echo "prores frame is not red: $colour"; exit 1; }
# A file that is no movie at all: FFmpeg's own reason.
echo "not a movie" > broken.mp4
if "$probe" broken.mp4 > refused.txt 2>/dev/null; then echo "broken.mp4 opened"; exit 1; fi
grep -q "^Refused \[FFMG\] \[FFmpeg cannot open the file (.*)\]" refused.txt ||
    { echo "no reason for the broken file"; cat refused.txt; exit 1; }
echo "movie probe ok"
