#!/usr/bin/env bash
# The program on a Wayland compositor without the wlroots data-control protocol, as most
# desktops other than wlroots ones are: weston in a window of a private X server, whose seat
# has the X server's keyboard. The window asks for its title and fixed size, takes keys, and
# its code stays on the clipboard after SIGTERM until another program copies.
# Usage: wayland.sh HUEVANE
source "$(dirname "$0")/lib.sh"
need_tools weston wl-paste wl-copy
e2e_begin "${1:-}"
start_weston
say "weston (pid $weston_pid) in X window $weston_window on $DISPLAY"

check "huevane starts on weston, asks for its title and fixed size, and gets the keyboard"
# The protocol trace shows what the window asks of the compositor; it goes to stderr, and
# everything else there is the program's own output.
WAYLAND_DEBUG=client QT_QPA_PLATFORM=wayland spawn "$HUEVANE" >"$WORK/app.out" 2>"$WORK/app.trace"
APP_PID=$!
APP_STATUS=
keyboard_entered() {
    app_exited && fail "huevane exited with status $APP_STATUS: $(grep -v '^\[' "$WORK/app.trace")"
    grep -q 'wl_surface@[0-9]*\.attach(wl_buffer@' "$WORK/app.trace" &&
        grep -q 'wl_keyboard@[0-9]*\.enter(' "$WORK/app.trace"
}
wait_for "huevane to draw and to get the keyboard" keyboard_entered
grep -o 'xdg_toplevel@[0-9]*\.[a-z_]*(.*)' "$WORK/app.trace" | sed 's/@[0-9]*//' >"$WORK/toplevel"
# weston draws no frame, so the window holds its own title bar, 26 pixels above the 458x240.
for request in 'set_title("Huevane")' 'set_app_id("org.huevane.Huevane")' 'set_min_size(458, 266)' \
    'set_max_size(458, 266)'; do
    grep -qxF "xdg_toplevel.$request" "$WORK/toplevel" || fail "the window never asked for $request"
done
ok "title Huevane, app id org.huevane.Huevane, 458x266 fixed, a buffer attached, keyboard focus"

check "Tab, Left x3, Shift+Tab, Enter copies #FCFFFF"
xdotool key --delay 50 Tab Left Left Left shift+Tab Return
# wl-paste takes the keyboard focus here for a moment, so it waits until all 14 presses and
# releases have reached the window.
keys_delivered() { (($(grep -c 'wl_keyboard@[0-9]*\.key(' "$WORK/app.trace") >= 14)); }
wait_for "the keys to reach huevane" keys_delivered
wl_clip_is_weston() {
    app_exited && fail "huevane exited with status $APP_STATUS"
    wl_clip_is "$1"
}
wait_for "the clipboard to hold #FCFFFF" wl_clip_is_weston "#FCFFFF"
ok "wl-paste gives #FCFFFF"

check "SIGTERM: status 0, the code still on the clipboard until another program copies"
kill -TERM "$APP_PID"
expect_exit 0 "$E2E_DEADLINE"
expect_wl_clip "#FCFFFF" "after SIGTERM"
keeper=$(wayland_keeper_pids)
[[ -n "$keeper" ]] || fail "no keeper serves the clipboard"
grep -v '^\[ *[0-9]*\.[0-9]*\] ' "$WORK/app.trace" >"$WORK/app.err"
if grep -qiE 'error|fail|fatal|abort|crash|segmentation|critical|warning' "$WORK/app.err"; then
    fail "huevane's stderr: $(cat "$WORK/app.err")"
fi
spawn wl-copy --foreground "from another program"
expect_wl_clip "from another program" "after another program copied"
no_keeper() { [[ -z "$(wayland_keeper_pids)" ]]; }
wait_for "the keeper (pid $keeper) to end" no_keeper
ok "status 0; the keeper served #FCFFFF and ended when another program copied"

say "PASS"
