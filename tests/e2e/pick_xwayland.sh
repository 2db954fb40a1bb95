#!/usr/bin/env bash
# Ctrl+P as an X client of a Wayland compositor's Xwayland (weston): the X root shows X windows
# only, so the pick goes to the desktop portal, and never grabs the Xwayland root. With no
# portal to answer, the failure report says so, and the colour stays.
# Usage: pick_xwayland.sh HUEVANE PICKPEER
source "$(dirname "$0")/lib.sh"
need_tools weston Xwayland xdotool
[[ -n "${2:-}" && -x "${2:-}" ]] || skip "the test's X peer was not built (needs libxcb1-dev)"
peer=$2
e2e_begin "${1:-}"
start_weston --xwayland
say "weston (pid $weston_pid), Xwayland $xwayland_display"

x_windows() { DISPLAY=$xwayland_display xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null; }
start_compositor_client x11 "$xwayland_display"
focused() {
    app_exited && fail "huevane exited with status $APP_STATUS: $(cat "$WORK/app.trace")"
    [[ "$(DISPLAY=$xwayland_display xdotool getactivewindow getwindowpid 2>/dev/null)" \
        == "$APP_PID" ]]
}
wait_for "huevane to have the keyboard" focused
APP_WIN=$(DISPLAY=$xwayland_display xdotool getactivewindow)

check "Ctrl+P on Xwayland asks the portal, and grabs nothing"
xdotool windowactivate "$weston_window" >/dev/null 2>&1
xdotool key ctrl+p
report_up() { [[ "$(x_windows | grep -cvx "$APP_WIN")" -ge 1 ]]; }
wait_for "the failure report of the portal's pick" report_up
DISPLAY=$xwayland_display timeout -k 5 20 "$peer" held
held=$?
((held != 124 && held != 137)) || fail "the X peer had no answer from Xwayland within 20s"
((held != 0)) || fail "the Xwayland root's pointer is grabbed"
ok "a report, and no grab on the Xwayland root"

say "PASS"
