# Sourced by the jalv tests: how a test fails, the waiting on and stopping of
# the processes it starts, and a JACK server of this run's own on the dummy
# driver for jalv to connect to.  The test keeps jalv's output in
# $work/jalv.log.

jackd_pid=""

# fail MESSAGE: ends the test with the message and jalv's output.
fail() {
  echo "$(basename "$0" .sh): $*" >&2
  echo "--- jalv's output:" >&2
  cat "$work/jalv.log" >&2 || true
  exit 1
}

# Whether a child of ours still runs (a zombie does not).
running() {
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1)
  [ -n "$state" ] && [ "$state" != Z ]
}

# Ends a child of ours: asked first, killed after 10 s, then reaped.
stop() {
  kill "$1" 2>/dev/null || true
  tenths=100
  while running "$1" && [ "$tenths" -gt 0 ]; do
    tenths=$((tenths - 1))
    sleep 0.1
  done
  kill -9 "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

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

# start_jackd WORK_DIR: sets jackd_pid, its log in WORK_DIR; fails the test
# when the server does not come up.
start_jackd() {
  export JACK_DEFAULT_SERVER="vmo-jalv-$$" JACK_NO_AUDIO_RESERVATION=1
  jackd --no-realtime -d dummy -r 48000 -p 256 >"$1/jackd.log" 2>&1 &
  jackd_pid=$!
  wait_for 30 jack_lsp || { cat "$1/jackd.log" >&2; fail "jackd did not start"; }
}
