#!/usr/bin/env bash
# The editing history in the started program: New, surfaces of both kinds added from the tree's
# group row, a duplicate from the tree's menu, cut, paste and delete from the keyboard, then Ctrl+Z
# through the whole history: the saved mapping is then the first one again (under xmllint --c14n),
# and Ctrl+Shift+Z through it again comes back to the last state.
#   edit-history.sh PROGRAM WORK_FOLDER
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/window-session.sh"

surfaces() { grep -c '<VIRTUAL_SCREEN TYPE="Output"' "$mapping"; }
# Ctrl+S, then until the file is written again (a loaded machine may take a while).
save() {
    local before
    before=$(stat -c %y "$mapping" 2>/dev/null)
    keys ctrl+s
    for _ in $(seq 50); do
        [ "$(stat -c %y "$mapping" 2>/dev/null)" != "$before" ] && break
        sleep 0.1
    done
}
# The y of the first tree row of a kind (see tree_rows), or fail.
row_of() {
    local rows i
    rows=$(tree_rows 8)
    i=$(expr index "$rows" "$1")
    [ "$i" -gt 0 ] || fail "no tree row of kind $1 in \"$rows\" (see $work/rows.png)"
    echo $((269 + 40 * (i - 1)))
}
expect() {
    save
    [ "$(surfaces)" -eq "$1" ] || fail "$2: $(surfaces) surfaces in the saved mapping, not $1"
}

start 1
origin
keys ctrl+n
answer "New Mapping" Return
sleep 2
save
cp "$mapping" "$work/first.xml"
first=$(surfaces)

# The selected row is the group New selected; its add-triangle and add-rectangle buttons sit 30
# and 50 pixels left of the row's right edge (x 414).
group=$(row_of s)
click 392 "$group"
expect $((first + 1)) "the add-triangle button"
click 250 "$group"
click 372 "$group"
expect $((first + 2)) "the add-rectangle button"
grep -q 'GEOM_TYPE="Triangle"' "$mapping" || fail "no triangle in the mapping"
# The new surface is selected; the tree's menu on it ends with "Duplicate Surface".
surface=$(row_of S)
click 250 "$surface" 3
shot menu
keys Up Return
expect $((first + 3)) "Duplicate Surface from the tree's menu"
keys ctrl+x
expect $((first + 2)) "Cut"
keys ctrl+v
expect $((first + 3)) "Paste of the cut surface"
click 250 "$group"
keys ctrl+a BackSpace
expect 0 "Select All and Delete"
cp "$mapping" "$work/last.xml"

# Undo through the whole history (more presses than steps), then redo through it.
for _ in $(seq 10); do keys ctrl+z; done
save
# The display outputs keep their ids within one run; nothing is renumbered.
xmllint --c14n "$work/first.xml" >"$work/first.c14n" || fail "the first mapping is not XML"
xmllint --c14n "$mapping" >"$work/undone.c14n" || fail "the undone mapping is not XML"
cmp -s "$work/first.c14n" "$work/undone.c14n" || {
    diff "$work/first.c14n" "$work/undone.c14n" | head -n 20 >&2
    fail "undoing everything did not give the first mapping back"
}
for _ in $(seq 10); do keys ctrl+shift+z; done
expect 0 "Redo through the history"
quit "$window"
echo "ok: New, add, duplicate, cut, paste, delete, undone to the first mapping and redone"
