#!/usr/bin/env bash
# `cmake --install` into a temporary DESTDIR, as a packager or a user installing to /usr/local does:
# the program folder and nothing of the build's tests, launchers on the PATH that start the installed
# programs, desktop entries that desktop-file-validate passes with their icons in the hicolor sizes,
# and a short run of the installed Morvane on its demo project (its own private X server, home,
# network and /dev/shm).
#   install-test.sh BUILD WORK FOLDER   (FOLDER: the program folder below the prefix, lib/morvane)
if [ -z "${MRV_INSTALLTEST_OWN_NS:-}" ] && command -v unshare >/dev/null; then
    exec unshare -rnm env MRV_INSTALLTEST_OWN_NS=1 bash -c 'mount -t tmpfs tmpfs /dev/shm && exec bash "$0" "$@"' \
        "$0" "$@"
fi
set -uo pipefail
build=$1 work=$2 folder=$3
rm -rf "$work"
mkdir -p "$work/home"
dest="$work/dest"
prefix=/usr/local
root="$dest$prefix"
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

DESTDIR="$dest" cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "the install failed: $(tail -5 "$work/install.log")"

# The folder as the build has it, the programs in it, and nothing of the tests.
bundle="$root/$folder"
for file in bin/Morvane bin/Tessaplanar bin/Tapbridge PlugIns/Compohost PlugIns/zentilVST.so \
    Frameworks/libTQIntegrationDLL.so Resources/mode.xml Resources/lx4.xrc Resources/Morvane.png \
    "bin/Content/Demo Mixer.lx"; do
    [ -e "$bundle/$file" ] || fail "$folder/$file is not installed"
done
for program in bin/Morvane bin/Tessaplanar bin/Tapbridge PlugIns/Compohost; do
    [ -x "$bundle/$program" ] || fail "$folder/$program is not executable"
done
stray=$(find "$root" -name '*Tests' -o -name '*Bench' -o -name 'tq*' -type f | head -3)
[ -z "$stray" ] || fail "test or tool programs installed: $stray"

# The launchers start the installed programs, wherever the prefix is.
for pair in morvane:Morvane tessaplanar:Tessaplanar tapbridge:Tapbridge; do
    launcher=${pair%%:*} program=${pair#*:}
    [ -L "$root/bin/$launcher" ] || fail "no launcher $prefix/bin/$launcher"
    [ "$(readlink -f "$root/bin/$launcher")" = "$(readlink -f "$bundle/bin/$program")" ] ||
        fail "$launcher leads to $(readlink -f "$root/bin/$launcher")"
    version=$(env -u DISPLAY "$root/bin/$launcher" --version) || fail "$launcher --version failed"
    case $version in "$program "[0-9]*) ;; *) fail "$launcher --version printed: $version" ;; esac
done
"$bundle/PlugIns/Compohost" --version | grep -q '^Compohost [0-9]' || fail "the installed Compohost does not answer"

# The desktop entries and their icons.
for entry in morvane tessaplanar; do
    file="$root/share/applications/$entry.desktop"
    [ -f "$file" ] || fail "no $entry.desktop"
    desktop-file-validate "$file" || fail "$entry.desktop does not validate"
    grep -q "^Icon=$entry$" "$file" || fail "$entry.desktop names another icon"
    exec=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$file")
    [ -x "$root/bin/$exec" ] || fail "$entry.desktop starts $exec, which is not installed"
    for size in 16 32 48 128; do
        icon="$root/share/icons/hicolor/${size}x${size}/apps/$entry.png"
        [ "$(identify -format '%wx%h' "$icon" 2>/dev/null)" = "${size}x${size}" ] || fail "no ${size}px icon of $entry"
    done
done
[ -f "$root/share/icons/hicolor/256x256/apps/morvane.png" ] || fail "no 256px icon of Morvane"

# A short run of the installed Morvane: the demo project from the installed folder, automatic play,
# closing by itself after 3 s; its resources, skins and plug-ins found beside it.
export HOME="$work/home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_CACHE_HOME
xvfb-run -a -s "-screen 0 1920x1080x24 +extension GLX +render -noreset" \
    timeout 150 "$root/bin/morvane" "$bundle/bin/Content/Demo Mixer.lx" -autoplay 3 >"$work/run.txt" 2>&1
status=$?
log="$HOME/.local/state/Zentil/Morvane/log.txt"
[ "$status" -eq 0 ] || fail "the installed Morvane ended with $status: $(tail -5 "$work/run.txt"; tail -5 "$log" 2>/dev/null)"
grep -q "Morvane 2\.[0-9.]* started" "$log" || fail "the installed Morvane did not start: $(tail -5 "$log")"
grep -q "Demo Mixer.lx" "$log" || fail "the installed Morvane did not open its demo project"
echo "install test passed"
