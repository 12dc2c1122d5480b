# Sourced by the tests of jalv.gtk3 with the plug-in's own editor, after
# jalv_session.sh and with $bundles set: a working folder and a home of the
# test's own, removed at the end with every process the test started;
# starting jalv with the editor, the control values jalv saves, and what
# must be gone once jalv has ended. The processes of the editor (the helper
# and the browser's) all carry the editor's TMPDIR, which only jalv is given.

work=$(mktemp -d)
export HOME="$work/home" LV2_PATH="$bundles"
mkdir -p "$HOME"

cleanup() {
  set +e
  [ -n "$jalv_pid" ] && stop "$jalv_pid"
  [ -n "$jackd_pid" ] && stop "$jackd_pid"
  rm -rf "$work"
}
trap cleanup EXIT

# The Drive knob's centre in the 800x400 page.
knob_x=112
knob_y=155

uri=urn:morvo-phonics:vellomarquin-overdrive
helper=morvo-vellomarquin-overdrive-editor
editor_tmpdir="$work/tmp"
mkdir -p "$editor_tmpdir"
jalv_pid=""

editor_processes() {
  grep -lsF "TMPDIR=$editor_tmpdir" /proc/[0-9]*/environ || true
}

# More than a handful of colours: something is drawn.
not_blank() {
  colours=$(convert "$1" -format %k info: 2>/dev/null || echo 0)
  [ "$colours" -gt 50 ]
}

page_drawn() {
  import -window "$page" "$work/page.png" && not_blank "$work/page.png"
}

# Starts jalv.gtk3 with the editor and waits until the page is drawn inside
# jalv's window; sets jalv_pid, helper_pid, page (the helper's window) and
# window (jalv's).
start_jalv_editor() {
  TMPDIR="$editor_tmpdir" jalv.gtk3 "$uri" >"$work/jalv.log" 2>&1 &
  jalv_pid=$!
  wait_for 60 pgrep -P "$jalv_pid" -f "/$helper " || fail "jalv did not start the editor's helper"
  helper_pid=$(pgrep -P "$jalv_pid" -f "/$helper ")
  grep -q "^UI: *$uri#" "$work/jalv.log" || fail "jalv did not choose the plug-in's own UI"
  wait_for 60 xdotool search --onlyvisible --pid "$helper_pid" || fail "no window of the helper"
  page=$(xdotool search --onlyvisible --pid "$helper_pid" | head -1)
  window=$(xdotool search --onlyvisible --pid "$jalv_pid" --name Vellomarquin | head -1)
  [ -n "$window" ] || fail "no window of jalv"
  xwininfo -tree -id "$window" | grep -qi "$(printf '0x%x' "$page") " || fail "the page is not inside jalv's window"
  wait_for 60 page_drawn || fail "the page was never drawn"
}

# save_drive NAME: jalv saves its state, with every control port's value,
# into $work/NAME through its menu (File, then its first item, Save); prints
# the drive control's value there. The keyboard may belong to the page.
save_drive() {
  xdotool mousemove --window "$window" 18 12 click 1
  sleep 0.5
  xdotool key Down Return
  wait_for 20 xdotool search --onlyvisible --name "Save State" || fail "jalv's save dialog did not open"
  sleep 0.5
  xdotool type --delay 20 "$work/$1"
  sleep 0.5
  xdotool key Return
  wait_for 20 test -s "$work/$1/state.ttl" || fail "jalv saved no state"
  awk '/lv2:symbol "drive"/ { getline; print $2 }' "$work/$1/state.ttl"
}

# Once jalv has ended: no process or temporary file of the editor is left.
expect_nothing_left() {
  no_editor_process() {
    [ -z "$(editor_processes)" ]
  }
  wait_for 20 no_editor_process || fail "editor processes left behind: $(editor_processes)"
  [ -z "$(ls -A "$editor_tmpdir")" ] || fail "temporary files left behind: $(ls -A "$editor_tmpdir")"
}
