#!/usr/bin/env bash
# File > Export and File > Import as a user reaches them: on a private X server with a window
# manager and a fresh home, Ctrl+Shift+S writes a ".tqp" of the mapping folder's two files (the
# render-layer table as Morvane writes it, UTF-16LE after its byte-order mark), Ctrl+O refuses a
# hostile archive and one whose mapping does not load (each shown, the files unchanged, the program
# running), takes a good one, and takes the exported archive back: both files byte for byte, its
# mapping the one the program then holds and saves on quitting.
#   archive-window.sh PROGRAM WORK_FOLDER
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# The private X server (one screen), window manager, home and /dev/shm; fail, start and quit.
export TQ_WINDOWTEST_SCREENS="1280x800x24"
source "$here/window-session.sh"
folder="$home/.local/share/Zentil/Morvane/Tessaplanar"
mkdir -p "$folder" "$work/out"
# Morvane's render-layer table: its printer's text, UTF-16LE after the byte-order mark.
python3 -c '
import sys
text = "<Outputs>\n    <Surface name=\"Sc\u00e8ne \u2603\" udid=\"4242\" index=\"1\" />\n</Outputs>\n"
open(sys.argv[1], "wb").write(b"\xff\xfe" + text.encode("utf-16-le"))' "$folder/Outputs.xml"
cp "$folder/Outputs.xml" "$work/outputs-before.xml"

start 1
sleep 1

# Waits for a visible window titled $1; its id in "found".
await() {
    found=
    for _ in $(seq 100); do
        found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
        [ -n "$found" ] && return 0
        sleep 0.1
    done
    return 1
}

# Presses KEY on the main window and answers the file dialog TITLE with PATH.
choose() {
    for _ in 1 2 3; do
        xdotool windowactivate --sync "$window" >/dev/null 2>&1
        xdotool key --clearmodifiers "$1"
        await "$2" && break
    done
    [ -n "$found" ] || fail "$1 opened no \"$2\" dialog"
    xdotool windowactivate --sync "$found" >/dev/null 2>&1
    sleep 0.3
    xdotool type --delay 5 "$3"
    xdotool key Return
}

# Export: the two files, bare names, deflated, and the mapping as saved.
choose ctrl+shift+s "Save File" "$work/out/show.tqp"
for _ in $(seq 50); do [ -s "$work/out/show.tqp" ] && break; sleep 0.1; done
[ -s "$work/out/show.tqp" ] || fail "no archive written"
listing=$(unzip -Z "$work/out/show.tqp" | awk '/^[-ld]/ && NF == 9 {print $6, $9}' | tr '\n' ' ')
[ "$listing" = "defN Mapping.xml defN Outputs.xml " ] || fail "the archive lists: $listing"
unzip -p "$work/out/show.tqp" Mapping.xml | cmp -s - "$folder/Mapping.xml" || fail "the archive's mapping is not the saved file"
unzip -p "$work/out/show.tqp" Outputs.xml | cmp -s - "$work/outputs-before.xml" || fail "the archive's Outputs.xml is not the folder's"
cp "$folder/Mapping.xml" "$work/mapping-before.xml"

python3 - "$work" <<'PY' || fail "no archives made"
import sys, zipfile
w = sys.argv[1]
good = open(w + "/mapping-before.xml", "rb").read()
with zipfile.ZipFile(w + "/hostile.tqp", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("Mapping.xml", good); z.writestr("../../evil", "x")
with zipfile.ZipFile(w + "/broken.tqp", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("Mapping.xml", "<TESSAPLANAR"); z.writestr("Outputs.xml", "<Outputs broken=\"1\"/>")
# Another mapping: the last test picture selected in place of the first.
other = good.replace(b'selected="true"', b'selected="false"').replace(b'Blank.png" selected="false"', b'Blank.png" selected="true"')
assert other != good
with zipfile.ZipFile(w + "/good.tqp", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("Tessaplanar/", ""); z.writestr("MAPPING.XML", "x")
    z.writestr("Mapping.xml", other); z.writestr("Outputs.xml", "<Outputs second=\"1\"/>\n")
PY

# A refused import: shown, nothing changed, the program goes on.
refused() {
    choose ctrl+o "Open File" "$work/$1.tqp"
    await "Import" || fail "$1: no message for the refused import"
    xdotool windowactivate --sync "$found" >/dev/null 2>&1
    xdotool key Return
    grep -q "mapping archive .*$1.tqp was not imported: $2" "$log" || fail "$1: no log line \"$2\""
    cmp -s "$folder/Mapping.xml" "$work/mapping-before.xml" || fail "$1 changed Mapping.xml"
    cmp -s "$folder/Outputs.xml" "$work/outputs-before.xml" || fail "$1 changed Outputs.xml"
    kill -0 "$app" 2>/dev/null || fail "the program ended after $1"
}
refused hostile 'the entry "../../evil"'
[ -e "$home/.local/share/Zentil/evil" ] && fail "the hostile entry was written"
refused broken "the archive's mapping does not load"

choose ctrl+o "Open File" "$work/good.tqp"
for _ in $(seq 50); do grep -q "Mapping imported from .*good.tqp" "$log" && break; sleep 0.1; done
grep -q "Mapping imported from .*good.tqp" "$log" || fail "the good archive was not imported"
grep -q 'second="1"' "$folder/Outputs.xml" || fail "the good archive's Outputs.xml is not in place"
ls "$folder/.." | grep -q 'import~' && fail "a scratch folder stayed"

# The exported archive back: both files as they were exported, its mapping loaded.
choose ctrl+o "Open File" "$work/out/show.tqp"
for _ in $(seq 50); do grep -q "Mapping imported from .*show.tqp" "$log" && break; sleep 0.1; done
grep -q "Mapping imported from .*show.tqp" "$log" || fail "the exported archive was not imported"
unzip -p "$work/out/show.tqp" Outputs.xml | cmp -s - "$folder/Outputs.xml" || fail "Outputs.xml is not the exported one"
unzip -p "$work/out/show.tqp" Mapping.xml | cmp -s - "$folder/Mapping.xml" || fail "Mapping.xml is not the exported one"

quit "$window"
# What the program held at the end, saved on quitting, is the exported mapping byte for byte: the
# load keeps the ids the file holds (the groups it replaces give theirs up), so nothing changes the
# file but an edit.
unzip -p "$work/out/show.tqp" Mapping.xml | cmp -s - "$folder/Mapping.xml" || {
    diff <(unzip -p "$work/out/show.tqp" Mapping.xml) "$folder/Mapping.xml" | head -n 10 >&2
    fail "the program saved another mapping than the one imported"
}
grep -q "renumbered" "$log" && fail "a load renumbered: $(grep -m1 renumbered "$log")"
grep -q "groupID does not exist" "$log" && fail "a panel was handed a group that does not exist"
echo "archive window test passed"
