#!/usr/bin/env bash
# The program as a user starts it: on a private X server with two screens (the window on the first,
# the second one a display of its own, which the window's centre would lie on were it on that
# screen), with a window manager and a fresh home. It checks that the
# window shows the output editor with the engine's picture of the second screen's group (a black
# canvas of that group's shape with the default surface's name drawn on it), that Ctrl+Q closes it
# and saves the mapping and the settings, that a second start loads that mapping, and that saving
# it again gives the same document.
#   program-window.sh PROGRAM WORK_FOLDER
set -uo pipefail
# The session: X server, window manager, home, start, quit, canvas.
source "$(dirname "${BASH_SOURCE[0]}")/window-session.sh"

start 1
sleep 2
canvas screen
# File > New (Ctrl+N), answered OK: the engine stops, starts again on a new mapping and draws its
# default surface again.
xdotool windowactivate --sync "$window" >/dev/null 2>&1
xdotool key --clearmodifiers ctrl+n
answer "New Mapping" Return
for _ in $(seq 100); do
    [ "$(grep -c "EngineAdapter: first frame presented" "$log")" -ge 2 ] && break
    sleep 0.1
done
kill -0 "$app" 2>/dev/null || fail "the program ended on a new mapping"
[ "$(grep -c "EngineAdapter: first frame presented" "$log")" -ge 2 ] ||
    fail "the engine did not draw again after a new mapping"
sleep 1
canvas new-mapping
# The output tree's rows as this start lists them (the two groups, one with its default surface):
# each restart lists them the same. Which row is selected does not count.
rows() { origin; tree_rows 4 | tr sS rb; }
first_rows=$(rows)
echo "tree rows at the first start: $first_rows"
case "$first_rows" in *r*r*) ;; *) fail "the tree does not list two groups ($first_rows, see $work/rows.png)" ;; esac
quit "$window"
[ -f "$mapping" ] || fail "no mapping saved at $mapping"
head -c 30 "$mapping" | grep -q '^<TESSAPLANAR version="5.1">' || fail "the mapping does not start with its frame"
grep -q 'Default Surface' "$mapping" || fail "the default surface is not in the mapping"
grep -q 'GlobalFullScreen' "$settings" 2>/dev/null || fail "no settings at $settings"
cp "$mapping" "$work/first.xml"
mv "$log" "$work/log-1.txt"

# The order of the start-up steps, as the log names them.
previous=0
for step in "Initialized TQOutputManager" "Initialized preferences" "Initialized IPCManager" \
    "Initialized TQInputSourcePool" "Initialized TQMaskSourcePool" "Initialized EngineAdapter" \
    "Initialized EngineAdapterMessageGlue" "Initialized TQMonitorIdentifierController" \
    "Initialized GUI" "Default Fullscreen Surfaces" "Launched engine"; do
    line=$(grep -n -m1 "$step\$" "$work/log-1.txt" | cut -d: -f1)
    [ -n "$line" ] || fail "the log does not say \"$step\""
    [ "$line" -gt "$previous" ] || fail "\"$step\" comes too early"
    previous=$line
done

# A display output gets a new id whenever a group is read back (the saved one is for reference);
# the groups and surfaces keep theirs, and the tree its order, through five restarts.
canonical() {
    xmllint --c14n "$1" | sed -E 's/(<OUTPUT ADAPTER_OUTPUT_ID="[^"]*" GPUName="[^"]*") ID="[0-9]+"/\1/'
}
canonical "$work/first.xml" >"$work/first.c14n" || fail "the first mapping is not XML"
grep -q "<OUTPUT ADAPTER_OUTPUT_ID" "$work/first.c14n" || fail "no display outputs in the mapping"
# A user's copies of the settings, two named as the settings library names its temporaries: the
# starts and quits leave them alone.
for copy in backup abc123 keep; do cp "$settings" "$settings.$copy"; done
for restart in 2 2b 2c 2d 2e; do
    start "$restart"
    grep -q "Load current mapping" "$log" || fail "start $restart did not load the mapping"
    again_rows=$(rows)
    [ "$again_rows" = "$first_rows" ] ||
        fail "start $restart lists the tree as $again_rows, the first start as $first_rows (see $work/rows.png)"
    quit "$window"
    canonical "$mapping" >"$work/again.c14n" || fail "the mapping of start $restart is not XML"
    cmp -s "$work/first.c14n" "$work/again.c14n" || {
        diff "$work/first.c14n" "$work/again.c14n" | head -n 20 >&2
        fail "loading and saving again changed the mapping (start $restart)"
    }
done
grep -q "renumbered" "$log" && fail "a start renumbered: $(grep -m1 renumbered "$log")"
for copy in backup abc123 keep; do
    [ -e "$settings.$copy" ] || fail "a start removed the user's file $settings.$copy"
done
grep -q "stale temporary file" "$log" && fail "a start without a killed write removed $(grep -m1 "stale temporary" "$log")"

# Edit > Select All (Ctrl+A) and Delete (Backspace) on the editor's group, then Undo (Ctrl+Z): the
# mapping keeps its surface; the same without Undo saves the mapping without it.
surfaces() { grep -o '<VIRTUAL_SCREEN ' "$mapping" | wc -l; }
before=$(surfaces)
[ "$before" -gt 0 ] || fail "no surface in the mapping"
edit() {
    xdotool windowactivate --sync "$window" >/dev/null 2>&1
    for key in "$@"; do
        xdotool key --clearmodifiers "$key"
        sleep 0.5
    done
}
start 3
edit ctrl+a BackSpace ctrl+z
quit "$window"
[ "$(surfaces)" -eq "$before" ] || fail "Undo did not bring the deleted surface back"
start 4
edit ctrl+a BackSpace
quit "$window"
[ "$(surfaces)" -lt "$before" ] || fail "Select All and Delete left the surfaces in the mapping"

# A mapping that does not load is moved aside at start and the program opens its last good copy, the
# mapping as it was last saved (here without the deleted surfaces), and says which file went where.
after=$(surfaces)
mv "$log" "$work/log-4.txt"
head -c 600 "$work/first.xml" >"$mapping"
start 5-backup
answer "Mapping not loaded" Return
grep -q "It was moved to $mapping.failed-" "$log" || fail "the message does not say where the mapping went"
grep -q "opens its last good copy $mapping.last-good" "$log" || fail "the message does not say that the last good copy is open"
quit "$window"
[ "$(surfaces)" -eq "$after" ] || fail "the last good copy was not the mapping as last saved ($(surfaces) surfaces, not $after)"
rm -f "$mapping".failed-*

# A mapping cut short (a full disk, a copy broken off) without a last good copy is moved aside at
# start, and the program runs on a new mapping as on a first start: the projector's group is on and
# shows its default surface.
rm -f "$mapping.last-good"
head -c 600 "$work/first.xml" >"$mapping"
start 5
sleep 2
box=$(xdotool search --onlyvisible --name '^Mapping not loaded$' 2>/dev/null | head -n1)
[ -n "$box" ] || fail "no message about the broken mapping"
xdotool windowactivate --sync "$box" >/dev/null 2>&1
xdotool key --clearmodifiers Return
sleep 1
canvas broken-mapping
quit "$window"
ls "$mapping".failed-* >/dev/null 2>&1 || fail "the broken mapping was not moved aside"
grep -q 'Default Surface' "$mapping" || fail "the new mapping after a broken one has no default surface"
grep -q 'active="1"' "$mapping" || fail "no group is on in the new mapping after a broken one"
# A mapping that cannot be saved when the program quits (its folder gone, a file in its place) is
# not given up silently: the user is asked, Cancel (the default) keeps the program running, and
# "Quit Without Saving" ends it with the last saved mapping left as it was.
folder=$(dirname "$mapping")
saved_question() {
    for _ in $(seq 50); do
        box=$(xdotool search --onlyvisible --name '^Mapping not saved$' 2>/dev/null | head -n1)
        [ -n "$box" ] && return 0
        sleep 0.1
    done
    return 1
}
for answer in Escape alt+q; do
    start "6-$answer"
    mv "$folder" "$folder.away"
    touch "$folder"
    xdotool windowactivate --sync "$window" >/dev/null 2>&1
    xdotool key --clearmodifiers ctrl+q
    saved_question || fail "no question when the mapping could not be saved at quit"
    kill -0 "$app" 2>/dev/null || fail "the program ended without asking when the mapping could not be saved"
    xdotool windowactivate --sync "$box" >/dev/null 2>&1
    xdotool key --clearmodifiers "$answer"
    sleep 1
    rm -f "$folder"
    mv "$folder.away" "$folder"
    if [ "$answer" = Escape ]; then
        kill -0 "$app" 2>/dev/null || fail "Cancel did not keep the program running"
        quit "$window"
        grep -q "Quit cancelled: the mapping is not saved" "$log" || fail "the cancelled quit is not in the log"
    else
        for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
        kill -0 "$app" 2>/dev/null && fail "Quit Without Saving did not end the program"
        wait "$app" || fail "the program ended with status $? after Quit Without Saving"
        app=
        grep -q "Quit without saving the mapping" "$log" || fail "the quit without saving is not in the log"
    fi
    grep -q 'Default Surface' "$mapping" || fail "the last saved mapping was not kept"
done

# A lock of the settings left by a run killed while writing them (cut short here) is removed at
# start, so that the quit does not wait for it; so is the write's temporary file beside the settings.
# The user's copies made before that write (above) and after it stay.
touch -d "2 hours ago" "$settings.backup" "$settings.abc123" "$settings.keep"
: >"$settings.lock"
echo "[General]" >"$settings.aB3xY9"
touch -d "1 hour ago" "$settings.lock" "$settings.aB3xY9"
cp "$settings" "$settings.Zz9Zz9"
start 7
grep -q "Removed the settings store's stale lock $settings.lock" "$log" || fail "the stale lock of the settings was not removed"
grep -q "Removed the settings store's stale temporary file $settings.aB3xY9" "$log" ||
    fail "the log does not name the settings' stale temporary file"
[ -e "$settings.aB3xY9" ] && fail "the settings' stale temporary file was not removed"
for copy in backup abc123 keep Zz9Zz9; do
    [ -e "$settings.$copy" ] || fail "the user's file $settings.$copy beside the settings was removed"
    grep -q "stale temporary file $settings.$copy" "$log" && fail "the log names the user's $settings.$copy"
    rm -f "$settings.$copy"
done
quit "$window"

# SIGTERM (a logout, a shutdown) ends the program as Ctrl+Q does: the mapping is saved with the edit
# made since the last save (here the editor's surfaces deleted, well inside the 30 s of the periodic
# save), and the status is 0.
start 7-term
grep -q 'Default Surface' "$mapping" || fail "no default surface in the mapping before the new mapping"
surfaces_before=$(surfaces)
keys ctrl+a BackSpace
sleep 0.5
kill -TERM "$app"
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "SIGTERM did not end the program"
wait "$app"
rc=$?
app=
[ "$rc" -eq 0 ] || fail "the program ended with status $rc on SIGTERM"
grep -q "Termination requested: saving the mapping and quitting" "$log" || fail "the log does not say that SIGTERM ended the program"
[ "$(surfaces)" -lt "$surfaces_before" ] || fail "the edit made before SIGTERM was not saved"
# Settings that cannot be written at quit (a file where their folder is) are not given up
# silently: a message and the log say where and why, and the program then ends.
config=$(dirname "$settings")
start 8
mv "$config" "$config.away"
touch "$config"
xdotool windowactivate --sync "$window" >/dev/null 2>&1
xdotool key --clearmodifiers ctrl+q
answer "Settings not saved" Return
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the program did not end after the settings message"
wait "$app" || fail "the program ended with status $? after the settings message"
app=
rm -f "$config"
mv "$config.away" "$config"
grep -q "Error : the settings could not be saved to $settings: the folder cannot be made: Not a directory" "$log" ||
    fail "the log does not say where and why the settings were not saved"
# A mapping of the old format is converted at start; its ".bak" is the file as it was, and stays so
# through Ctrl+S and the periodic save. When the mapping itself is later damaged, the start opens the
# last good copy (the converted mapping as last saved), not the old-format ".bak".
fixture="$(dirname "${BASH_SOURCE[0]}")/../../../../Libraries/TQLibCore/Tests/Fixtures/Mapping-v1.xml"
rm -f "$mapping".*
cp "$fixture" "$mapping"
mv "$log" "$work/log-8.txt"
TQ_WINDOWTEST_READY="Load current mapping" start 9-convert
# "continue and don't export", the box's second button.
answer "Export old version" Tab
xdotool key --clearmodifiers space
for _ in $(seq 100); do grep -q "Launched engine" "$log" && break; sleep 0.1; done
grep -q "Converting file '$mapping'" "$log" || fail "the old-format mapping was not converted"
cmp -s "$fixture" "$mapping.bak" || fail "the conversion's backup is not the file as it was"
keys ctrl+s ctrl+s
sleep 32
cmp -s "$fixture" "$mapping.bak" || fail "a save replaced the conversion's backup"
grep -q 'NAME="Version one"' "$mapping.last-good" || fail "the last good copy is not the converted mapping"
quit "$window"
cmp -s "$fixture" "$mapping.bak" || fail "the save at quit replaced the conversion's backup"
head -c 300 "$mapping.last-good" >"$mapping"
start 10-last-good
answer "Mapping not loaded" Return
grep -q "opens its last good copy $mapping.last-good" "$log" || fail "the start did not open the last good copy"
quit "$window"
grep -q 'OUTPUTMANAGER VERSION="2"' "$mapping" || fail "the start opened the old-format backup"
grep -q 'NAME="Version one"' "$mapping" || fail "the converted mapping was not brought back"
cmp -s "$fixture" "$mapping.bak" || fail "the conversion's backup changed"

# SIGTERM while the start still asks about an old-format mapping: the program answers nothing by
# itself, and once the question is answered it reads the mapping, saves it and ends with 0.
rm -f "$mapping".*
cp "$fixture" "$mapping"
TQ_WINDOWTEST_READY="Load current mapping" start 11-term-at-start
for _ in $(seq 100); do xdotool search --onlyvisible --name '^Export old version$' >/dev/null 2>&1 && break; sleep 0.1; done
kill -TERM "$app"
sleep 1
kill -0 "$app" 2>/dev/null || fail "SIGTERM during the start's question ended the program before the mapping was read"
grep -q "Termination requested: waiting until the mapping is read" "$log" || fail "the log does not say that the end waits for the start"
answer "Export old version" Tab
xdotool key --clearmodifiers space
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the program did not end after the start once SIGTERM came during it"
wait "$app"
rc=$?
app=
[ "$rc" -eq 0 ] || fail "the program ended with status $rc on SIGTERM during the start"
grep -q 'OUTPUTMANAGER VERSION="2"' "$mapping" || fail "the mapping read after SIGTERM was not saved"
cmp -s "$fixture" "$mapping.bak" || fail "no conversion backup after SIGTERM during the start"
echo "ok: window, canvas, quit, mapping saved and loaded again, surfaces deleted and brought back, a broken mapping set aside for its last good copy or a new mapping, a quit that cannot save asks, an old mapping converted with its backup kept through the saves, the settings' stale lock and temporary file removed, SIGTERM saving and ending with 0 (also when it comes during the start), and a failed settings write shown"
