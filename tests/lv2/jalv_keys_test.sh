#!/bin/sh
# jalv.gtk3 and the keyboard: a click on the page's Drive knob gives the
# page the keyboard (X input focus on the helper's window), the arrow keys
# then step drive as jalv sees it (in a state jalv saves); Space typed on the
# page goes to jalv, which passes it back to the page as GTK's sockets do,
# and the two do not send it round for ever: Ctrl+Q typed on the page after
# it reaches jalv, which quits.
# usage: jalv_keys_test.sh BUNDLES_DIR    (needs an X display)
set -eu
bundles=$1
. "$(dirname "$0")/jalv_session.sh"
. "$(dirname "$0")/jalv_editor_session.sh"

focus_is_page() {
  [ "$(xdotool getwindowfocus)" = "$page" ]
}

start_jackd "$work"
start_jalv_editor

# The keyboard is jalv's, as a window manager leaves it after a click on its
# window, before the page is clicked.
xdotool windowfocus --sync "$window"
xdotool mousemove --window "$page" "$knob_x" "$knob_y" click 1
wait_for 20 focus_is_page || fail "a click on the page did not give it the keyboard"
xdotool key --delay 40 Up Up Up Up Up Right Down
drive=$(save_drive saved)
echo "jalv_keys_test: drive after five steps up, one right, one down: $drive"
[ "$drive" = "55.0" ] || fail "the arrow keys left drive at '$drive', not 55"

xdotool mousemove --window "$page" "$knob_x" "$knob_y" click 1
wait_for 20 focus_is_page || fail "a click on the page did not give it the keyboard"
xdotool key --delay 40 space ctrl+q
quit() {
  ! running "$jalv_pid"
}
wait_for 20 quit || fail "Ctrl+Q typed on the page did not quit jalv"
wait "$jalv_pid" 2>/dev/null || true
jalv_pid=""
expect_nothing_left
