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
export JACK_DEFAULT_SERVER="vmo-jalv-preset-$$" JACK_NO_AUDIO_RESERVATION=1
mkdir -p "$HOME"
jackd_pid=""

# Ends a child of ours: asked first, killed after 10 s, then reaped.
stop() {
  kill "$1" 2>/dev/null || true
  tenths=100
  while kill -0 "$1" 2>/dev/null && [ "$tenths" -gt 0 ]; do
    tenths=$((tenths - 1))
    sleep 0.1
  done
  kill -9 "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

cleanup() {
  set +e
  [ -n "$jackd_pid" ] && stop "$jackd_pid"
  rm -rf "$work"
}
trap cleanup EXIT

# wait_for SECONDS COMMAND...: a guard against a hang, not a measure of speed.
wait_for() {
  tenths=$(($1 * 10))
  shift
  while ! "$@" >/dev/null 2>&1; do
    tenths=$((tenths - 1))
    [ "$tenths" -gt 0 ] || return 1
    sleep 0.1
  done
}

jackd --no-realtime -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
jackd_pid=$!
if ! wait_for 30 jack_lsp; then
  echo "jalv_preset_test: jackd did not start" >&2
  cat "$work/jackd.log" >&2
  exit 1
fi

# jalv reads its commands one after the other and quits at the end of its
# input; applying a preset pauses the plug-in and returns once it is done.
for preset in "$@"; do
  echo "== $preset"
  printf 'presets\npreset %s\n' "$preset" | timeout 60 jalv "$uri" 2>&1
done
