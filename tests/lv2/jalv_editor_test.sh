#!/bin/sh
# jalv.gtk3, a real GTK3 host, opens the plug-in's own editor (not its
# generic controls): the page appears inside jalv's window, a mouse drag on
# the Drive knob changes the plug-in's drive control as jalv sees it (in a
# state jalv saves), a screenshot of the window with the page is kept, and
# quitting leaves no process or temporary folder of the editor behind.
# usage: jalv_editor_test.sh BUNDLES_DIR SCREENSHOT.png    (needs an X display)
set -eu
bundles=$1
shot=$2
uri=urn:morvo-phonics:vellomarquin-overdrive
helper=morvo-vellomarquin-overdrive-editor
# The Drive knob's centre in the 800x400 page.
knob_x=112
knob_y=155

work=$(mktemp -d)
export HOME="$work/home" LV2_PATH="$bundles"
. "$(dirname "$0")/jalv_session.sh"
# Only jalv, and so the editor it starts, gets this TMPDIR.
editor_tmpdir="$work/tmp"
mkdir -p "$HOME" "$editor_tmpdir" "$(dirname "$shot")"
jalv_pid=""

cleanup() {
  set +e
  [ -n "$jalv_pid" ] && stop "$jalv_pid"
  [ -n "$jackd_pid" ] && stop "$jackd_pid"
  rm -rf "$work"
}
trap cleanup EXIT

# Processes of the editor: the helper and the browser's processes all carry
# the editor's TMPDIR.
editor_processes() {
  grep -lsF "TMPDIR=$editor_tmpdir" /proc/[0-9]*/environ || true
}

# More than a handful of colours: something is drawn.
not_blank() {
  colours=$(convert "$1" -format %k info: 2>/dev/null || echo 0)
  [ "$colours" -gt 50 ]
}

start_jackd "$work"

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

# The page is drawn once it has loaded.
page_drawn() {
  import -window "$page" "$work/page.png" && not_blank "$work/page.png"
}
wait_for 60 page_drawn || fail "the page was never drawn"

# An upward drag on Drive, from 50 %, through the X server.
drag="mousemove --window $page $knob_x $knob_y mousedown 1"
for step in 1 2 3 4 5 6 7 8 9 10; do
  drag="$drag mousemove --window $page $knob_x $((knob_y - 6 * step)) sleep 0.03"
done
# shellcheck disable=SC2086
xdotool $drag mouseup 1
sleep 0.5

import -window "$window" "$shot"
not_blank "$shot" || fail "the screenshot $shot is blank"

# jalv saves its state, with every control port's value, through its menu
# (File, then its first item, Save); the keyboard may belong to the page now.
xdotool mousemove --window "$window" 18 12 click 1
sleep 0.5
xdotool key Down Return
wait_for 20 xdotool search --onlyvisible --name "Save State" || fail "jalv's save dialog did not open"
sleep 0.5
xdotool type --delay 20 "$work/saved"
sleep 0.5
xdotool key Return
wait_for 20 test -s "$work/saved/state.ttl" || fail "jalv saved no state"
drive=$(awk '/lv2:symbol "drive"/ { getline; print $2 }' "$work/saved/state.ttl")
echo "jalv_editor_test: drive after the drag: $drive"
awk -v d="$drive" 'BEGIN { exit !(d > 50 && d <= 100) }' || fail "the drag left drive at '$drive', not above 50"

stop "$jalv_pid"
jalv_pid=""
no_editor_process() {
  [ -z "$(editor_processes)" ]
}
wait_for 20 no_editor_process || fail "editor processes left behind: $(editor_processes)"
[ -z "$(ls -A "$editor_tmpdir")" ] || fail "temporary files left behind: $(ls -A "$editor_tmpdir")"
echo "jalv_editor_test: screenshot in $shot"
