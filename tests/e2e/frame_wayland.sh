#!/usr/bin/env bash
# The fixed frame where a Wayland compositor manages the window, a row each: weston with the
# program native (Qt's own title bar: a picture of it in $E2E_SHOTS when set, and a click on its
# third button from the right, where a maximise button sits, changes nothing), weston with the
# program as an X client (a double click on weston's title bar maximises it), and sway tiling it
# as an X client. Whatever size is forced, the form stands whole and centred on its own
# background, and returns to its place and size once let go.
# Usage: frame_wayland.sh HUEVANE
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/frame_lib.sh"
need_tools weston Xwayland xdotool xprop xwininfo import convert
e2e_begin "${1:-}"
need_qt_wayland
SHOTS=${E2E_SHOTS:-$WORK}
mkdir -p "$SHOTS"

row_line() { printf '| %-11s | %-22s | %-28s |\n' "$@" >>"$WORK/table"; }
: >"$WORK/table"
row_line desktop action "geometry (form at)"

# weston_shot: the compositor's output, as weston shows it in its window on the outer server.
weston_shot() {
    import -silent -window "$weston_window" -depth 8 "rgb:$WORK/out.rgb" 2>"$WORK/import.log" ||
        fail "grabbing weston's window failed: $(cat "$WORK/import.log")"
}
# The client area's top-left corner on the output, found by swatch 15 (magenta, the only
# magenta on the screen), whose inside starts at (289,209) of the client area. Empty when absent.
native_origin() {
    convert -size 800x600 -depth 8 "rgb:$WORK/out.rgb" txt:- |
        awk -F'[,: ]+' '/#FF00FF/ { if (x == "" || $1 < x) x = $1; if (y == "" || $2 < y) y = $2 }
            END { if (x != "") print x - 289, y - 209 }'
}
# native_region X Y W H: a checksum of that part of the output in the last weston_shot.
native_region() {
    convert -size 800x600 -depth 8 "rgb:$WORK/out.rgb" -crop "${3}x${4}+$1+$2" +repage \
        -depth 8 rgb:- | md5sum | cut -d' ' -f1
}

check "weston, native: Qt's title bar, and a click where a maximise button sits"
start_weston --xwayland
: >"$WORK/app.trace"
WAYLAND_DEBUG=client QT_QPA_PLATFORM=wayland spawn "$HUEVANE" >"$WORK/app.out" 2>"$WORK/app.trace"
APP_PID=$!
APP_STATUS=
shown() {
    app_exited && fail "huevane exited with status $APP_STATUS"
    grep -q 'wl_keyboard@[0-9]*\.enter(' "$WORK/app.trace" || return 1
    weston_shot
    origin=$(native_origin)
    [[ -n "$origin" ]]
}
wait_for "the window to show on weston with the keyboard" shown
read -r ox oy <<<"$origin"
# Qt's title bar is 30 pixels above the client area and 3 wider on each side.
convert -size 800x600 -depth 8 "rgb:$WORK/out.rgb" -crop "464x273+$((ox - 3))+$((oy - 30))" \
    +repage "$SHOTS/frame-weston-native.png"
ok "client area at ($ox,$oy); Qt's title bar: $SHOTS/frame-weston-native.png"
row_line weston start "$ox $oy 458 240"
title=$(native_region $((ox - 3)) $((oy - 30)) 464 30)
form=$(native_region "$ox" "$oy" 458 240)
read -r wx wy < <(window_origin "$weston_window")
# The button's middle: 21+9 pixels from the title bar's right end, 15 above the client area.
# weston's X window takes the pointer only when it comes in from outside.
pointer_to 0 0
pointer_to $((wx + ox + 458 + 3 - 8 - 18 - 5 - 9)) $((wy + oy - 15))
entered() { grep -q 'wl_pointer@[0-9]*\.enter(' "$WORK/app.trace"; }
wait_for "the pointer to enter the window" entered
requests_before=$(grep -c 'xdg_toplevel@[0-9]*\.set_maximized()' "$WORK/app.trace")
xdotool click 1
asked() { [[ $(grep -c 'xdg_toplevel@[0-9]*\.set_maximized()' "$WORK/app.trace") -gt $requests_before ]]; }
# Qt asks the compositor for a maximise on the click; the window must take it back and end
# unmaximised and in place. Until the request shows up, nothing has happened yet.
wait_for "the click to reach Qt's title bar" asked
taken_back() {
    tail -n 40 "$WORK/app.trace" | grep -q 'xdg_toplevel@[0-9]*\.unset_maximized()' || return 1
    weston_shot
    [[ "$(native_origin)" == "$ox $oy" && "$(native_region "$ox" "$oy" 458 240)" == "$form" &&
        "$(native_region $((ox - 3)) $((oy - 30)) 464 30)" == "$title" ]]
}
pointer_to $((wx + 5)) $((wy + 5))
wait_for "the window to stay unmaximised, in place and drawn as before" taken_back
ok "the click changes nothing: at ($ox,$oy), title bar and form as before"
row_line weston "maximise click" "$ox $oy 458 240"
kill -TERM "$APP_PID"
expect_exit 0 "$E2E_DEADLINE"

check "weston, X client: a double click on weston's title bar"
DISPLAY=$xwayland_display QT_QPA_PLATFORM=xcb spawn "$HUEVANE" >"$WORK/app.out" 2>"$WORK/app.err"
APP_PID=$!
APP_STATUS=
APP_WIN=
outer=$DISPLAY
export DISPLAY=$xwayland_display
managed() {
    app_exited && fail "huevane exited with status $APP_STATUS"
    APP_WIN=$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | head -n 1)
    [[ -n "$APP_WIN" ]] && xprop -id "$APP_WIN" WM_STATE 2>/dev/null | grep -q Normal
}
wait_for "weston to take the X window" managed
frame_of "$APP_WIN"
home=$(geometry)
read -r hx hy _ _ <<<"$home"
painted() {
    reference=$(grab_form 0 0)
    background=$(win_pixel 0 0)
    [[ "$(win_pixel 9 9)" == "255 255 255" ]]
}
wait_for "the X window to paint" painted
DISPLAY=$outer weston_shot
convert -size 800x600 -depth 8 "rgb:$WORK/out.rgb" -crop "478x280+$((hx - 10))+$((hy - 36))" \
    +repage "$SHOTS/frame-weston-x11.png"
ok "weston's frame: $SHOTS/frame-weston-x11.png"
row_line "weston X" start "$home"
# weston's title bar ends where the client area begins; its frame window also holds a shadow.
title_click() {
    local x y
    read -r x y _ _ < <(geometry)
    DISPLAY=$outer pointer_to $((wx + x + 100)) $((wy + y - 8))
    DISPLAY=$outer xdotool click --repeat 2 --delay 80 1
}
title_click
grown() { read -r _ _ w _ < <(geometry); ((w > 458)); }
wait_for "weston to maximise the window" grown
expect_centred "weston-X maximise" "$reference" "$background"
got=$(geometry)
ok "maximised: $got, the form whole at ($CENTRED_AT)"
row_line "weston X" "title double click" "$got ($CENTRED_AT)"
title_click
back() { [[ "$(geometry)" == *" 458 240" ]]; }
wait_for "weston to restore the window" back
expect_centred "weston-X restore" "$reference" "$background"
got=$(geometry)
ok "restored: $got, the form whole"
row_line "weston X" "double click again" "$got"
kill -TERM "$APP_PID"
expect_exit 0 "$E2E_DEADLINE"
stop_row

check "sway, X client: tiled, then floating"
start_sway 1 force
export DISPLAY=$XWAYLAND_DISPLAY
QT_QPA_PLATFORM=xcb spawn "$HUEVANE" >"$WORK/app.out" 2>"$WORK/app.err"
APP_PID=$!
APP_STATUS=
APP_WIN=
wait_for "sway to take the X window" managed
reference=
mode=$(sway_window | jq -r 'if .type == "floating_con" then "floating" else "tiled" end')
say "  sway put the window in its $mode layer"
if [[ $mode == floating ]]; then
    wait_for "the X window to paint" painted
    row_line "sway X" "start (floating)" "$(geometry)"
    sway_msg "[pid=$APP_PID] floating disable" >/dev/null || fail "swaymsg floating disable failed"
fi
tiled() { read -r _ _ w _ < <(geometry); ((w > 458)); }
wait_for "sway to tile the window" tiled
if [[ -z $reference ]]; then
    # Started tiled: the form's picture comes from its own size, once floating.
    sway_msg "[pid=$APP_PID] floating enable" >/dev/null || fail "swaymsg floating enable failed"
    wait_for "sway to float the window" back
    wait_for "the X window to paint" painted
    sway_msg "[pid=$APP_PID] floating disable" >/dev/null || fail "swaymsg floating disable failed"
    wait_for "sway to tile the window" tiled
fi
expect_centred "sway-X tiled" "$reference" "$background"
got=$(geometry)
ok "tiled: $got, the form whole at ($CENTRED_AT)"
row_line "sway X" tiled "$got ($CENTRED_AT)"
sway_msg "[pid=$APP_PID] floating enable" >/dev/null || fail "swaymsg floating enable failed"
wait_for "sway to float the window" back
expect_centred "sway-X floating" "$reference" "$background"
got=$(geometry)
ok "floating: $got, the form whole"
row_line "sway X" floating "$got"
kill -TERM "$APP_PID"
expect_exit 0 "$E2E_DEADLINE"

cat "$WORK/table"
say "PASS"
