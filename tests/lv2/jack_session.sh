# Sourced by the jalv tests: a JACK server of their own on the dummy driver,
# and the waiting and stopping of the processes they start.
# The sourcing script sets `work` (its scratch folder) first.

export JACK_DEFAULT_SERVER="vmo-jalv-$$" JACK_NO_AUDIO_RESERVATION=1
jackd_pid=""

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

# Starts jackd and waits until it answers; false if it never does.
start_jackd() {
  jackd --no-realtime -d dummy -r 48000 -p 256 >"$work/jackd.log" 2>&1 &
  jackd_pid=$!
  wait_for 30 jack_lsp
}
