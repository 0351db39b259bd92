# Sourced by the gallery's driver scripts, with gallery and skins set: a private X server with
# openbox and a work folder, both gone at the exit; start_gallery ARGS… starts the gallery with its
# report in "$work/report.txt" and returns once the gallery says it is ready; eventually CHECK runs
# a shell check until it holds.
for tool in Xvfb openbox xdotool import convert; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 0; }
done
work="$(mktemp -d)"
xpid="" wmpid="" gpid=""
cleanup() {
    for p in $gpid $wmpid $xpid; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 5 -screen 0 800x600x24 -nolisten tcp -noreset 5>"$work/display" 2>"$work/xvfb.txt" &
xpid=$!
i=0
while [ ! -s "$work/display" ]; do
    i=$((i + 1)); [ $i -lt 200 ] || { echo "no X server"; exit 1; }; sleep 0.05
done
DISPLAY=":$(cat "$work/display")"
export DISPLAY
openbox >"$work/openbox.txt" 2>&1 &
wmpid=$!

start_gallery() {
    "$gallery" --skins "$skins" --report "$work/report.txt" "$@" >"$work/gallery.txt" 2>&1 &
    gpid=$!
    i=0
    until grep -q '^ready' "$work/report.txt" 2>/dev/null; do
        i=$((i + 1)); [ $i -lt 600 ] || { echo "the gallery did not start"; cat "$work/gallery.txt"; exit 1; }; sleep 0.05
    done
}

# eventually CHECK: evaluates the check until it holds, for up to ten seconds (a loaded machine
# handles the input a while later); false when it never held.
eventually() {
    tries=0
    until eval "$1"; do
        tries=$((tries + 1)); [ $tries -lt 40 ] || return 1; sleep 0.25
    done
}
