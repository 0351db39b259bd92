#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (in a virtual display when there is none).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
cd "$build"
exec "$root/scripts/with-display.sh" ctest --output-on-failure -j "$(nproc)" "$@"
