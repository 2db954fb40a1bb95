#!/usr/bin/env bash
# The program on weston with Xwayland: once as an X client of weston's Xwayland (with
# WAYLAND_DISPLAY set, as in the session) and once natively. Each copies from the keyboard and
# ends on SIGTERM; afterwards Wayland and X programs both paste the code, the close time is
# printed, and stderr says nothing false.
# Usage: weston_xwayland.sh HUEVANE
source "$(dirname "$0")/lib.sh"
need_tools weston wl-paste wl-copy Xwayland xclip
e2e_begin "${1:-}"
start_weston --xwayland
say "weston (pid $weston_pid) in X window $weston_window on $DISPLAY, Xwayland $xwayland_display"

wl_clip_while_running() {
    app_exited && fail "huevane exited with status $APP_STATUS"
    wl_clip_is "$1"
}

# client code keys: one row a case.
cases=(
    "x11 #FEFFFF Tab Left shift+Tab Return"
    "wayland #FFFEFF Tab Tab Left shift+Tab shift+Tab Return"
)
for row in "${cases[@]}"; do
    read -r client code keys <<<"$row"
    check "$client client, SIGTERM: $code pastes after exit"
    start_compositor_client "$client" "$xwayland_display"
    # Keys go to the window once it has the keyboard: for an X client, once Xwayland maps its
    # window and weston focuses it; natively, once the compositor says so.
    focused() {
        app_exited && fail "huevane exited with status $APP_STATUS: $(cat "$WORK/app.trace")"
        if [[ $client == x11 ]]; then
            [[ -n "$(DISPLAY=$xwayland_display xdotool getactivewindow 2>/dev/null)" ]] &&
                [[ "$(DISPLAY=$xwayland_display xdotool getactivewindow getwindowpid 2>/dev/null)" \
                    == "$APP_PID" ]]
        else
            grep -q 'wl_keyboard@[0-9]*\.enter(' "$WORK/app.trace"
        fi
    }
    wait_for "huevane to have the keyboard" focused
    xdotool windowactivate "$weston_window" >/dev/null 2>&1
    # shellcheck disable=SC2086
    xdotool key --delay 50 $keys
    wait_for "the clipboard to hold $code" wl_clip_while_running "$code"
    term_and_time
    expect_wl_clip "$code" "after SIGTERM, on the Wayland side"
    wait_for "X programs to paste $code after SIGTERM" x_clip "$code" "$xwayland_display"
    expect_quiet_trace
    ok "closed in ${CLOSING_MS} ms; wl-paste and xclip give $code; stderr clean"
    end_keepers "$xwayland_display"
done

say "PASS"
