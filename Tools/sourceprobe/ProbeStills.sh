#!/bin/sh
# Makes one picture of each still format with ImageMagick, probes it and checks the test line and
# the written frame (red on top, blue below).
here=$(dirname "$0")
probe=$(readlink -f "$1")
. "$here/ScratchHome.sh"
for kind in png:PNG jpg:JPEG bmp:BMP gif:GIF; do
    ext=${kind%%:*}
    info=${kind##*:}
    convert -size 24x8 xc:red -size 24x8 xc:blue -append "still.$ext"
    line=$("$probe" "still.$ext" "frame-$ext.png" | head -n 1)
    case "$ext:$line" in
    *":Name [still.$ext] Player [Image Loader] Info [$info] Size [24x16] Checksum [0x"*"] ") ;;
    # A GIF goes to the movie player first when one is registered.
    "gif:Name [still.gif] Player ["*"] Info ["*"] Size [24x16] "*) ;;
    *) echo "unexpected test line for $ext: $line"; exit 1 ;;
    esac
    top=$(convert "frame-$ext.png" -format '%[fx:int(255*p{2,2}.r)],%[fx:int(255*p{2,2}.b)]' info:)
    bottom=$(convert "frame-$ext.png" -format '%[fx:int(255*p{2,13}.r)],%[fx:int(255*p{2,13}.b)]' info:)
    case "$top" in 2[2-5][0-9],[0-3][0-9]|2[2-5][0-9],[0-9]) ;; *) echo "top of $ext is $top"; exit 1 ;; esac
    case "$bottom" in [0-3][0-9],2[2-5][0-9]|[0-9],2[2-5][0-9]) ;; *) echo "bottom of $ext is $bottom"; exit 1 ;; esac
done
# A file that no loader takes: no source, the log line, status 2.
echo "plain text" > notes.txt
if "$probe" notes.txt 2>err.txt; then echo "notes.txt opened"; exit 1; fi
grep -q "No handler for file .*notes.txt of type 0 found" err.txt
echo "probe ok"
