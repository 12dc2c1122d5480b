#!/bin/sh
# jalv, a real host, started as a new user would, headless on JACK's dummy
# driver: it restores the fresh instance's port values as a state that holds
# no property of ours, which is no failure, so its output carries no error
# and nothing of ours at all.
# usage: jalv_log_test.sh BUNDLES_DIR
set -eu
. "$(dirname "$0")/jalv_session.sh"
# lilv takes only absolute bundle paths.
bundles=$(cd "$1" && pwd)
uri=urn:morvo-phonics:vellomarquin-overdrive

work=$(mktemp -d)
export HOME="$work/home" LV2_PATH="$bundles"
mkdir -p "$HOME"
jalv_pid=""

cleanup() {
  set +e
  exec 3>&- 2>/dev/null
  [ -n "$jalv_pid" ] && kill "$jalv_pid" 2>/dev/null && wait "$jalv_pid"
  [ -n "$jackd_pid" ] && kill "$jackd_pid" 2>/dev/null && wait "$jackd_pid"
  rm -rf "$work"
}
trap cleanup EXIT

start_jackd "$work"

# jalv reads its commands from standard input and ends at its end; its
# output goes out line by line, so the controls show as soon as it lists them.
mkfifo "$work/commands"
stdbuf -oL jalv "$uri" <"$work/commands" >"$work/jalv.log" 2>&1 &
jalv_pid=$!
exec 3>"$work/commands"
# The controls are listed once the instance is made, its state restored and
# its ports connected; the last one listed is "enabled".
wait_for 60 grep -q "^enabled = " "$work/jalv.log" || fail "jalv did not list the plug-in's controls"
exec 3>&-
wait "$jalv_pid" || fail "jalv ended with status $?"
jalv_pid=""

grep -q "^Plugin: *$uri\$" "$work/jalv.log" || fail "jalv did not run the plug-in"
if grep -qi "error\|warning\|$uri#" "$work/jalv.log"; then
  fail "an error, a warning or a message of ours in jalv's output"
fi
echo "jalv_log_test: jalv ran the plug-in and printed no error"
