#!/usr/bin/env bash
# Installs what is missing, builds, and runs Morvane (in a virtual display when there is none).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
exec "$root/scripts/with-display.sh" "$build/Morvane/bin/Morvane" "$@"
