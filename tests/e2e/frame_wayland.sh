#!/usr/bin/env bash
# The fixed frame where a Wayland compositor manages the window, a row each: weston with the
# program native (it draws no frame, so the program draws its own title bar: a picture of it in
# $E2E_SHOTS when set; a click where Qt's bar has its maximise button changes nothing, a drag on
# the caption moves the window, a right click asks weston for its window menu (weston has none,
# so nothing changes), minimise hides it and close ends it, in each of 20 starts), weston with the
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

check "weston, native: the window's own title bar, without maximise"
start_weston --xwayland
# start_native: the program as weston's client, its requests traced; sets ox oy, the client
# area's top-left corner on the output, once the window shows with the keyboard focus.
start_native() {
    : >"$WORK/app.trace"
    # No desktop names itself here: the bar takes the palette's look.
    XDG_CURRENT_DESKTOP= WAYLAND_DEBUG=client QT_QPA_PLATFORM=wayland spawn "$HUEVANE" \
        >"$WORK/app.out" 2>"$WORK/app.trace"
    APP_PID=$!
    APP_STATUS=
    shown() {
        app_exited && fail "huevane exited with status $APP_STATUS"
        grep -q 'wl_keyboard@[0-9]*\.enter(' "$WORK/app.trace" || return 1
        weston_shot
        origin=$(native_origin)
        [[ -n "$origin" ]]
    }
    # A start, which a loaded machine slows most, has twice the usual bound.
    WAIT_DEADLINE=$((2 * E2E_DEADLINE)) wait_for \
        "${run:+start $run: }the window to show on weston with the keyboard" shown
    read -r ox oy <<<"$origin"
}
# requests NAME: how many xdg_toplevel.NAME requests the program has made.
requests() { grep -c "xdg_toplevel@[0-9]*\.$1(" "$WORK/app.trace"; }
# bar_click DX: a click on the title bar, DX pixels from the client area's left edge.
bar_click() {
    pointer_to 0 0
    pointer_to $((wx + ox + $1)) $((wy + oy - bar / 2))
    xdotool click 1
}
bar=26
start_native
# The window is its client area and the bar above it, nothing else.
convert -size 800x600 -depth 8 "rgb:$WORK/out.rgb" -crop "458x$((240 + bar))+$ox+$((oy - bar))" \
    +repage "$SHOTS/frame-weston-native.png"
ok "client area at ($ox,$oy); the title bar: $SHOTS/frame-weston-native.png"
row_line weston start "$ox $oy 458 240"
# The bar takes its active look once the keyboard has come: the picture to compare with is one
# of a frame committed after that, as weston shows it, with weston's pointer out of the way (it
# is in the picture) where the looks after the click will have it.
read -r wx wy < <(window_origin "$weston_window")
pointer_to $((wx + 5)) $((wy + 5))
focused_frame() {
    awk '/wl_keyboard@[0-9]*\.enter\(/ { k = 1 } k && /wl_surface@[0-9]*\.commit\(/ { c = 1 }
        END { exit !c }' "$WORK/app.trace"
}
wait_for "a frame drawn with the keyboard" focused_frame
settled() {
    weston_shot
    local now
    now=$(native_region "$ox" $((oy - bar)) 458 "$bar")$(native_region "$ox" "$oy" 458 240)
    [[ $now == "${picture:-}" ]] && return 0
    picture=$now
    return 1
}
picture=
wait_for "weston to show that frame" settled
title=$(native_region "$ox" $((oy - bar)) 458 "$bar")
form=$(native_region "$ox" "$oy" 458 240)
# Where Qt's own bar has its maximise button, third from the right; ours has two buttons of 22
# pixels at its right end, so this is the bar itself: the press asks for a move, and a move
# without motion leaves the window where it is.
moves_before=$(requests move)
bar_click $((458 - 2 - 22 - 2 - 22 - 12))
clicked() { [[ $(requests move) -gt $moves_before ]]; }
wait_for "the click to reach the title bar" clicked
pointer_to $((wx + 5)) $((wy + 5))
unchanged() {
    weston_shot
    [[ "$(native_origin)" == "$ox $oy" && "$(native_region "$ox" "$oy" 458 240)" == "$form" &&
        "$(native_region "$ox" $((oy - bar)) 458 "$bar")" == "$title" ]]
}
wait_for "the window to stay in place and drawn as before" unchanged
[[ $(requests set_maximized) -eq 0 ]] || fail "the program asked weston to maximise the window"
ok "no maximise asked; in place, title bar and form as before"
row_line weston "maximise spot click" "$ox $oy 458 240"
# A drag on the caption moves the window by as much as the pointer.
pointer_to 0 0
pointer_to $((wx + ox + 100)) $((wy + oy - bar / 2))
moves_before=$(requests move)
xdotool mousedown 1
# weston starts a move only while the button that asked for it is down: the motion and the
# release wait for the request, which a loaded machine may send late.
pressed() { [[ $(requests move) -gt $moves_before ]]; }
wait_for "the press on the caption to ask weston for a move" pressed
pointer_to $((wx + ox + 40)) $((wy + oy - bar / 2 - 50))
xdotool mouseup 1
moved() { weston_shot; [[ "$(native_origin)" == "$((ox - 60)) $((oy - 50))" ]]; }
wait_for "the drag to move the window by (-60,-50)" moved
ok "dragged to ($((ox - 60)),$((oy - 50)))"
row_line weston "caption drag" "$((ox - 60)) $((oy - 50)) 458 240"
ox=$((ox - 60)) oy=$((oy - 50))
# A right click on the caption asks for the window menu at that point of the surface, with the
# press's serial; weston shows none, and the window neither moves nor changes.
pointer_to 0 0
pointer_to $((wx + ox + 100)) $((wy + oy - bar / 2))
menu_asked() {
    grep -q "xdg_toplevel@[0-9]*\.show_window_menu(wl_seat@[0-9]*, [0-9]*, 100, $((bar / 2)))" \
        "$WORK/app.trace"
}
# The release only once the press is handled, as a hand gives it: Qt names no event's serial,
# only the last one's, and a release that came in first would lend the request its own.
xdotool mousedown 3
wait_for "the right press to ask for the window menu at (100,$((bar / 2)))" menu_asked
xdotool mouseup 3
press=$(grep -o 'wl_pointer@[0-9]*\.button([0-9]*, [0-9]*, 273, 1)' "$WORK/app.trace" | tail -n 1)
press=${press#*button(}
asked=$(grep -o 'show_window_menu(wl_seat@[0-9]*, [0-9]*' "$WORK/app.trace" | tail -n 1)
[[ -n "$press" && "${asked##* }" == "${press%%,*}" ]] ||
    fail "the window menu was asked with serial ${asked##* }, the right press had ${press%%,*}"
pointer_to $((wx + 5)) $((wy + 5))
wait_for "the window to stay in place and drawn as before" unchanged
ok "the window menu asked with the press's serial; in place, drawn as before"
row_line weston "right click" "$ox $oy 458 240"
# The close button ends the program, and the code it copied stays.
xdotool key --delay 50 Tab Tab Left shift+Tab shift+Tab Return
copied() { weston_shot; [[ "$(native_region "$ox" "$oy" 458 240)" != "$form" ]]; }
wait_for "the code to change" copied
bar_click $((458 - 2 - 11))
expect_exit 0 "$E2E_DEADLINE"
expect_wl_clip "#FFFEFF" "after the close button"
ok "the close button ends it; wl-paste gives #FFFEFF"
# The minimise button hides the window.
start_native
bar_click $((458 - 2 - 22 - 2 - 11))
minimised() {
    [[ $(requests set_minimized) -gt 0 ]] || return 1
    weston_shot
    [[ -z "$(native_origin)" ]]
}
wait_for "the minimise button to hide the window" minimised
ok "the minimise button hides it"
row_line weston minimise "hidden"
kill -TERM "$APP_PID"
expect_exit 0 "$E2E_DEADLINE"

check "weston, native: the close button closes in each of 20 starts"
# Each click is made once the program knows the pointer is over the button, so a click that
# leaves the window open is told apart: its press and release reached the program (ours to
# answer), or they never came (the injection lost them).
close_x=$((458 - 2 - 11))
slowest=0 began=$SECONDS
for ((run = 1; run <= 20; run++)); do
    run_began=$SECONDS
    start_native
    ((SECONDS - run_began <= slowest)) || slowest=$((SECONDS - run_began))
    read -r wx wy < <(window_origin "$weston_window")
    pointer_to 0 0
    pointer_to $((wx + ox + close_x)) $((wy + oy - bar / 2))
    over_close() {
        grep -Eq "wl_pointer@[0-9]*\.(enter\([0-9]*, wl_surface@[0-9]*|motion\([0-9]*), \
${close_x}\.0+, $((bar / 2))\.0+\)" "$WORK/app.trace"
    }
    wait_for "start $run: huevane to be told the pointer is over the close button" over_close
    xdotool click 1
    deadline=$((SECONDS + E2E_DEADLINE))
    until app_exited || ((SECONDS >= deadline)); do sleep 0.05; done
    if ! app_exited; then
        buttons=$(grep -c 'wl_pointer@[0-9]*\.button(' "$WORK/app.trace")
        if ((buttons >= 2)); then
            fail "start $run: the press and release reached huevane and the window stayed open"
        fi
        fail "start $run: the click never reached huevane ($buttons button events)"
    fi
    [[ "$APP_STATUS" == 0 ]] || fail "start $run: huevane exited with status $APP_STATUS"
done
ok "20 of 20 clicks on the close button ended the program (in $((SECONDS - began))s;" \
    "the slowest start took ${slowest}s)"
row_line weston "close, 20 starts" "20 of 20 closed"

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
# sway marks the X window managed before its tree lists it: the layer is read once it does.
listed() { [[ -n $(sway_window) ]]; }
wait_for "sway to list the X window" listed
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
