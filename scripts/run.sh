#!/usr/bin/env bash
# Installs what is missing, builds, and runs Morvane on the demo project (in a virtual display when
# there is none). Arguments go to the program ("-autoplay N" closes it after N seconds); when none
# of them names a project, the demo project that the build made opens.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
program="$build/Morvane/bin/Morvane"
demo="$build/Morvane/bin/Content/Demo Mixer.lx"
for argument in "$@"; do
  case "$argument" in *.lx*) exec "$root/scripts/with-display.sh" "$program" "$@" ;; esac
done
exec "$root/scripts/with-display.sh" "$program" "$demo" "$@"
