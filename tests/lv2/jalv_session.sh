# Sourced by the jalv tests: how a test fails, a guard for waiting on a
# condition, and a JACK server of this run's own on the dummy driver for
# jalv to connect to. The test keeps jalv's output in $work/jalv.log.

# fail MESSAGE: ends the test with the message and jalv's output.
fail() {
  echo "$(basename "$0" .sh): $*" >&2
  echo "--- jalv's output:" >&2
  cat "$work/jalv.log" >&2 || true
  exit 1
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

# start_jackd WORK_DIR: sets jackd_pid, its log in WORK_DIR; calls the
# test's fail when the server does not come up.
start_jackd() {
  export JACK_DEFAULT_SERVER="vmo-jalv-$$" JACK_NO_AUDIO_RESERVATION=1
  jackd --no-realtime -d dummy -r 48000 -p 256 >"$1/jackd.log" 2>&1 &
  jackd_pid=$!
  wait_for 30 jack_lsp || fail "jackd did not start"
}
