#!/bin/sh
# Runs a command on an Xvfb display of its own.  Xvfb picks a free display
# number itself (-displayfd), so runs started at the same moment, by other
# suites or other builds on this machine, never meet on one number as
# `xvfb-run -a` may.
# usage: with-xvfb.sh COMMAND [ARGS...]
set -eu
dir=$(mktemp -d)
# -noreset: a server that resets when its last client leaves refuses the
# next one for a moment, and tests connect one after another.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$dir"' EXIT

# Xvfb writes the number once it accepts clients; a guard against a hang.
tenths=300
while ! grep -q '^[0-9]' "$dir/display" 2>/dev/null; do
  tenths=$((tenths - 1))
  if [ "$tenths" -le 0 ] || ! kill -0 "$xvfb" 2>/dev/null; then
    echo "with-xvfb: Xvfb did not start" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
  fi
  sleep 0.1
done
DISPLAY=":$(head -n 1 "$dir/display")"
export DISPLAY
status=0
"$@" || status=$?
exit "$status"
