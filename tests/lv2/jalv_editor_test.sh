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
. "$(dirname "$0")/jalv_session.sh"
. "$(dirname "$0")/jalv_editor_session.sh"
mkdir -p "$(dirname "$shot")"

start_jackd "$work"
start_jalv_editor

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

drive=$(save_drive saved)
echo "jalv_editor_test: drive after the drag: $drive"
awk -v d="$drive" 'BEGIN { exit !(d > 50 && d <= 100) }' || fail "the drag left drive at '$drive', not above 50"

stop "$jalv_pid"
jalv_pid=""
expect_nothing_left
echo "jalv_editor_test: screenshot in $shot"
