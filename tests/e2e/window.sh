#!/usr/bin/env bash
# The window as openbox and the screen see it: title, place, fixed size, what it paints, that
# closing it through the window manager ends the program cleanly, and that command-line
# arguments change nothing.
# Usage: window.sh HUEVANE
source "$(dirname "$0")/lib.sh"
need_tools Xvfb openbox xdotool xprop xwininfo import convert
e2e_begin "${1:-}"
start_x

start_app

check "the title is Huevane"
name=$(xdotool getwindowname "$APP_WIN")
[[ "$name" == Huevane ]] || fail "xdotool getwindowname gives '$name'"
xprop -id "$APP_WIN" WM_NAME | grep -qx 'WM_NAME(STRING) = "Huevane"' ||
    fail "WM_NAME is $(xprop -id "$APP_WIN" WM_NAME)"
xprop -id "$APP_WIN" _NET_WM_NAME | grep -qx '_NET_WM_NAME(UTF8_STRING) = "Huevane"' ||
    fail "_NET_WM_NAME is $(xprop -id "$APP_WIN" _NET_WM_NAME)"
ok "WM_NAME and _NET_WM_NAME are Huevane"

check "the window carries the application icon at 32x32 and 16x16"
icon=$(xprop -id "$APP_WIN" _NET_WM_ICON)
grep -q 'Icon (32 x 32)' <<<"$icon" && grep -q 'Icon (16 x 16)' <<<"$icon" ||
    fail "_NET_WM_ICON holds: $(grep 'Icon (' <<<"$icon" | tr -d '\t' | tr '\n' ' ')"
ok "_NET_WM_ICON holds both sizes"

check "the client area is 458x240 and the frame's top-left corner is at (211,120)"
size=$(window_size "$APP_WIN")
[[ "$size" == 458x240 ]] || fail "the client area is $size"
read -r fx fy < <(window_origin "$APP_FRAME")
[[ "$fx,$fy" == 211,120 ]] || fail "the frame ($APP_FRAME) is at ($fx,$fy)"
ok "client $size, frame at ($fx,$fy)"

check "the window cannot be resized or maximised"
hints=$(xprop -id "$APP_WIN" WM_NORMAL_HINTS)
grep -q 'program specified minimum size: 458 by 240' <<<"$hints" &&
    grep -q 'program specified maximum size: 458 by 240' <<<"$hints" ||
    fail "WM_NORMAL_HINTS do not fix the size at 458x240: $hints"
actions=$(xprop -id "$APP_WIN" _NET_WM_ALLOWED_ACTIONS)
grep -q '_NET_WM_ACTION_CLOSE' <<<"$actions" || fail "openbox set no allowed actions: $actions"
if grep -qE '_NET_WM_ACTION_(MAXIMIZE_HORZ|MAXIMIZE_VERT|RESIZE)' <<<"$actions"; then
    fail "openbox allows resizing or maximising: $actions"
fi
# A double click on the title bar is openbox's maximise; asking for a new size is a resize.
pointer_to $((fx + 120)) $((fy + 8))
xdotool click --repeat 2 --delay 60 1
xdotool windowsize "$APP_WIN" 700 500
# Neither request has an effect to wait for, but a move after them does, and openbox handles
# them in order: once the window has moved, the two before it have been dealt with.
xdotool windowmove "$APP_WIN" 300 200
moved() { [[ "$(window_origin "$APP_FRAME")" != "$fx $fy" ]]; }
wait_for "openbox to move the window" moved
xprop -id "$APP_WIN" _NET_WM_STATE | grep -q MAXIMIZED && fail "the window became maximised"
size=$(window_size "$APP_WIN")
[[ "$size" == 458x240 ]] || fail "after maximise and resize requests the client area is $size"
ok "min = max = 458x240; no maximise or resize action; requests leave it at $size"
xdotool windowmove "$APP_WIN" "$fx" "$fy"
back() { [[ "$(window_origin "$APP_WIN")" == "$CLIENT_X $CLIENT_Y" ]]; }
wait_for "the window to move back" back
wait_for "the window to be active again" activate

# The pointer stays off the window, so that nothing is drawn hovered.
pointer_to 5 5

check "the preview's outline and inside"
wait_client_pixel 9 9 "255 255 255" "the preview's inside"
for spot in "8 8 0 0 0" "192 168 0 0 0" "8 168 0 0 0" "192 8 0 0 0" \
    "9 9 255 255 255" "191 167 255 255 255" "100 88 255 255 255"; do
    read -r x y r g b <<<"$spot"
    got=$(client_pixel "$x" "$y")
    [[ "$got" == "$r $g $b" ]] || fail "preview pixel ($x,$y) is rgb($got), expected rgb($r $g $b)"
done
ok "outline black at its corners, white inside"

check "each swatch shows its colour inside a rounded outline"
background=$(client_pixel 0 0)
swatch_colours=("0 0 0" "128 0 0" "0 128 0" "128 128 0" "0 0 128" "128 0 128" "0 128 128"
    "128 128 128" "192 192 192" "255 0 0" "0 255 0" "255 255 0" "0 0 255" "255 0 255"
    "0 255 255" "255 255 255")
for n in $(seq 2 17); do
    read -r cx cy < <(swatch_centre "$n")
    want=${swatch_colours[n - 2]}
    got=$(client_pixel "$cx" "$cy")
    [[ "$got" == "$want" ]] || fail "Shape$n's centre ($cx,$cy) is rgb($got), expected rgb($want)"
    left=$((cx - 24)) top=$((cy - 12))
    for corner in "$left $top" "$((left + 48)) $top" "$left $((top + 24))" \
        "$((left + 48)) $((top + 24))"; do
        got=$(client_pixel $corner)
        [[ "$got" == "$background" ]] ||
            fail "Shape$n's box corner ($corner) is rgb($got), not the window's rgb($background)"
    done
    # The outline itself: the middle of the top edge.
    got=$(client_pixel "$cx" "$top")
    [[ "$got" == "0 0 0" ]] || fail "Shape$n's top edge at ($cx,$top) is rgb($got), not black"
done
ok "16 swatches; box corners show the window's rgb($background)"
plain_look=$(client_region 458 240 0 0)

check "closing through the window manager (Alt+F4) ends the program with status 0"
close_by_wm
expect_exit 0 "$E2E_DEADLINE"
ok "exited with status 0"

check "command-line arguments are ignored"
start_app -qwindowtitle Wrong -reverse -style windows --foo
name=$(xdotool getwindowname "$APP_WIN")
[[ "$name" == Huevane ]] || fail "with arguments the title is '$name'"
wait_client_pixel 9 9 "255 255 255" "with -reverse, the preview's inside"
[[ "$(client_pixel 8 8)" == "0 0 0" ]] || fail "with -reverse, the preview's outline moved"
# Same style, same direction, same everything: the client area is the same picture.
same_look() {
    shoot
    [[ "$(client_region 458 240 0 0)" == "$plain_look" ]]
}
wait_for "the window started with arguments to look like the one started without" same_look
ok "title Huevane, preview on the left, the client area identical to a plain start"
close_by_wm
expect_exit 0 "$E2E_DEADLINE"
ok "exited with status 0"

say "PASS"
