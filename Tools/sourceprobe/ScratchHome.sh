# Sourced by the probe tests: stops at the first error, and runs in a scratch folder that is also
# the home of the probe (its settings and logs), removed on exit.
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_STATE_HOME="$work/state"
cd "$work"
