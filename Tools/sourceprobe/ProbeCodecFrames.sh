#!/bin/sh
# For each codec ffmpeg encodes here, a clip of a moving pattern with a stereo sound track: the
# frame sourceprobe grabs at a time (after a run of grabs that decodes on, jumps ahead or steps
# back) is the frame ffmpeg itself decodes at that time, within a small mean channel difference,
# and nearer to it than to the frames on either side.
here=$(dirname "$0")
probe=$(readlink -f "$1")
. "$here/ScratchHome.sh"
encoders=$(ffmpeg -hide_banner -encoders 2>/dev/null)
failed=0

# The mean channel difference of two pictures, 0 to 1.
difference() {
    compare -metric MAE "$1" "$2" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p'
}
# The frame ffmpeg decodes as number $2 of clip $1, as $3.
reference() {
    ffmpeg -v error -y -i "$1" -vf "select=eq(n\,$2)" -vsync 0 -frames:v 1 "$3"
}

# name, encoder, video arguments, audio arguments
check() {
    name=$1 encoder=$2 video=$3 audio=$4
    if ! printf '%s\n' "$encoders" | grep -q " $encoder "; then
        echo "skipped $name: no $encoder encoder here"
        return
    fi
    # Two seconds at 25 fps; frame n is shown from n/25 s.
    # shellcheck disable=SC2086
    if ! ffmpeg -v error -y -f lavfi -i testsrc2=size=320x240:rate=25 \
        -f lavfi -i "sine=frequency=440:sample_rate=48000" -t 2 -ac 2 $video $audio "$name" 2> make-log.txt; then
        echo "FAILED $name: ffmpeg could not make it"
        cat make-log.txt
        failed=1
        return
    fi
    # Grab runs, and the frame the last grab of each must show.
    matched=yes
    for run in "0.01,0.53,1.01:25" "1.49:37" "1.49,0.41:10" "0.01:0"; do
        times=${run%:*} frame=${run#*:}
        if ! "$probe" "$name" probe.png --no-sizer --at "$times" > probe.txt 2> probe-log.txt; then
            echo "FAILED $name: sourceprobe did not grab at $times"
            cat probe.txt probe-log.txt
            failed=1
            return
        fi
        if ! grep -q "^Loader \[" probe.txt; then
            echo "FAILED $name: no handler opened it"
            cat probe.txt
            failed=1
            return
        fi
        reference "$name" "$frame" same.png
        match=$(difference probe.png same.png)
        worst=ok
        if awk "BEGIN { exit !($match > 0.01) }"; then worst="differs by $match"; fi
        for other in $((frame - 1)) $((frame + 1)); do
            [ "$other" -ge 0 ] || continue
            reference "$name" "$other" other.png
            near=$(difference probe.png other.png)
            if awk "BEGIN { exit !($near <= $match) }"; then worst="is as near frame $other ($near) as frame $frame ($match)"; fi
        done
        if [ "$worst" != ok ]; then
            echo "FAILED $name at $times: the grab $worst"
            matched=no
            failed=1
        fi
    done
    if [ "$matched" = yes ]; then
        echo "$name: $(sed -n 's/^Loader \[\(.*\)\]/\1/p' probe.txt) matches ffmpeg's frames"
    fi
}

check prores.mov prores_ks "-c:v prores_ks" "-c:a pcm_s16le"
check hap.mov hap "-c:v hap" "-c:a pcm_s16le"
check dxv.mov dxv "-c:v dxv" "-c:a pcm_s16le"
check hevc.mp4 libx265 "-c:v libx265 -preset ultrafast -tag:v hvc1 -x265-params log-level=error" "-c:a aac"
check vp9.mkv libvpx-vp9 "-c:v libvpx-vp9 -deadline realtime -cpu-used 8" "-c:a aac"
check av1.mkv libsvtav1 "-c:v libsvtav1 -preset 12" "-c:a aac"
check mpeg2.mov mpeg2video "-c:v mpeg2video -q:v 2" "-c:a pcm_s16le"
check dnxhr.mov dnxhd "-c:v dnxhd -profile:v dnxhr_lb -pix_fmt yuv422p" "-c:a pcm_s16le"
check mjpeg.mkv mjpeg "-c:v mjpeg -q:v 2 -pix_fmt yuvj422p" "-c:a pcm_s16le"
check h264.mp4 libx264 "-c:v libx264 -pix_fmt yuv420p" "-c:a aac"
check h264.mkv libx264 "-c:v libx264 -pix_fmt yuv420p" "-c:a aac"
[ "$failed" -eq 0 ] || exit 1
echo "codec frames ok"
