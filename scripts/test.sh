#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (in a virtual display when there is none).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build}"
# A test that fails while the whole suite loads the machine (window tests, mostly) runs once more
# (both runs are in the output); a test that fails twice fails the run. The run ends with the list
# of the tests that passed only on their second run.
exec "$root/scripts/with-display.sh" "$root/scripts/ctest-retry.sh" "$build" "$@"
