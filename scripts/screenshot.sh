#!/usr/bin/env bash
# Takes docs/screenshot.png: the window with openbox's frame on a private X server, showing
# steel blue (#4682B4) set from the keyboard.
# Usage: scripts/screenshot.sh [HUEVANE [OUTPUT]]
# (default build/default/app/huevane and docs/screenshot.png)
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tests/e2e/lib.sh"
binary=${1:-$root/build/default/app/huevane}
output=${2:-$root/docs/screenshot.png}
need_tools Xvfb openbox xdotool xprop xwininfo import convert
e2e_begin "$binary"
start_x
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
