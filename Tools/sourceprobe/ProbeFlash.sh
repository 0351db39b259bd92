#!/bin/sh
# A Flash movie through the source registry: with the test plug-in (named by MRV_FLASH_PLUGIN) the
# "SWF_" handler opens it and the grab at a time shows that time's frame (the plug-in draws frame n
# as red 64, green n / 256, blue n % 256); without a plug-in the movie is refused, after its header.
here=$(dirname "$0")
probe=$(readlink -f "$1")
plugin=$(readlink -f "$2")
. "$here/ScratchHome.sh"
# FWS, version 10, 550 x 400 pixels, 30 frames a second, 300 frames.
printf 'FWS\012\100\234\000\000\170\000\005\137\000\000\017\240\000\000\036\054\001' > clip.swf
MRV_FLASH_PLUGIN="$plugin" "$probe" clip.swf frame.png --no-sizer --at 4.0,9.99 > probe.txt 2> log.txt || {
    echo "the movie did not open"; cat probe.txt log.txt; exit 1
}
grep -q "^Loader \[SWF_\]" probe.txt || { echo "not opened by the Flash handler"; cat probe.txt; exit 1; }
grep -q "Player \[Netscape Flash Player 10.1\] Info \[Flash 10\] Size \[1920x1080\]" probe.txt || {
    echo "unexpected test line"; cat probe.txt; exit 1
}
pixel=$(convert frame.png -format '%[fx:int(255*p{5,5}.r)],%[fx:int(255*p{5,5}.g)],%[fx:int(255*p{5,5}.b)]' info:)
[ "$pixel" = "64,1,43" ] || { echo "frame 299 expected (64,1,43), got $pixel"; exit 1; }
# No plug-in anywhere: refused, with the reason and the log line.
if "$probe" clip.swf > refused.txt 2> refused-log.txt; then echo "opened without a plug-in"; exit 1; fi
grep -q "Refused \[SWF_\] \[no Flash plug-in is installed\]" refused.txt || { cat refused.txt; exit 1; }
grep -q "refused: no Flash plug-in is installed" refused-log.txt || { cat refused-log.txt; exit 1; }
echo "probe ok"
