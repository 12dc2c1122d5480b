#!/bin/sh
# jalv, a real host, loads factory presets into the running plug-in: for each
# preset URI, a jalv of its own on JACK's dummy driver lists the presets (as
# its menu does), applies the one named and exits; what it printed, its
# control values before and after, follows a line "== URI".  The caller
# holds those values against the preset table.  Debian's console jalv takes
# the preset as a command on its input; the GTK one's --preset option would
# need a display.
# usage: jalv_preset_test.sh BUNDLES_DIR PRESET_URI...
set -eu
bundles=$1
shift
uri=urn:morvo-phonics:vellomarquin-overdrive

work=$(mktemp -d)
export HOME="$work/home" LV2_PATH="$bundles"
mkdir -p "$HOME"
. "$(dirname "$0")/jalv_session.sh"

cleanup() {
  set +e
  [ -n "$jackd_pid" ] && stop "$jackd_pid"
  rm -rf "$work"
}
trap cleanup EXIT

start_jackd "$work"

# jalv reads its commands one after the other and quits at the end of its
# input; applying a preset pauses the plug-in and returns once it is done.
for preset in "$@"; do
  echo "== $preset"
  printf 'presets\npreset %s\n' "$preset" | timeout 60 jalv "$uri" 2>&1
done
