#!/usr/bin/env bash
# Takes docs/screenshot.png: the window in the frame xfwm4 (Xfce's window manager) draws for it
# on a private X server, showing steel blue (#4682B4) set from the keyboard. xfwm4 draws only
# the title-bar buttons a window asks for, so the picture shows what a desktop shows: no
# maximise button on a window of fixed size. (openbox, which the tests use, draws one anyway.)
# Usage: scripts/screenshot.sh [HUEVANE [OUTPUT]]
# (default build/default/app/huevane and docs/screenshot.png)
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh" test screenshot || exit
source "$root/tests/e2e/lib.sh"
binary=${1:-$root/build/default/app/huevane}
output=${2:-$root/docs/screenshot.png}
need_tools Xvfb xfwm4 xdotool xprop xwininfo import convert
e2e_begin "$binary"

# As start_x, with xfwm4 in openbox's place.
xsession_start --screen "${SCREEN_W}x${SCREEN_H}x24" "$WORK" -noreset
# Without a session bus xfwm4 takes its default settings, and without compositing it draws its
# frame straight onto the screen that import reads.
spawn env -u DBUS_SESSION_BUS_ADDRESS xfwm4 --compositor=off --sm-client-disable \
    >"$WORK/xfwm4.log" 2>&1
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for "xfwm4 to manage $DISPLAY" wm_running

start_app
wait_client_pixel $PREVIEW_INSIDE "255 255 255" "the preview at start"

# The focus starts on "Clipboard"; Tab walks the three bars, then "Bright", "Dark" and back.
xdotool key Tab
for value in 70 130 180; do
    xdotool key Home
    xdotool key --delay 5 --repeat "$value" Right
    xdotool key Tab
done
xdotool key Tab Tab Return
wait_client_pixel $PREVIEW_INSIDE "70 130 180" "the preview after setting #4682B4"
expect_clip_exactly "#4682B4" "the exported code"
# The pointer stays out of the picture.
pointer_to 5 5

mkdir -p "$(dirname "$output")"
import -window "$APP_FRAME" "$output" || fail "cannot grab the frame $APP_FRAME"
say "saved $(identify -format '%wx%h' "$output") to $output"
close_by_wm
expect_exit 0 "$E2E_DEADLINE"
