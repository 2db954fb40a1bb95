#!/usr/bin/env bash
# The program as an X client of KWin's Xwayland, as it runs on a Plasma session without Qt's
# Wayland plugin: a virtual KWin with Xwayland and a session bus of its own. The code copied
# from the keyboard pastes after the close from both sides: KWin offers Wayland programs only
# what X windows it manages hold, so the program puts the code on the Wayland side as well.
# The close time is printed and stderr says nothing false. (Natively the program cannot be
# driven here: a virtual KWin has no keyboard and no protocol to type with.)
# Usage: kwin_xwayland.sh HUEVANE
source "$(dirname "$0")/lib.sh"
need_tools kwin_wayland Xwayland dbus-daemon setpriv xhost xclip xdotool xprop wl-paste wl-copy
e2e_begin "${1:-}"

# shellcheck source=tests/kwinsession.sh
source "$(dirname "$0")/../kwinsession.sh"

[[ $(id -u) -ne 0 ]] || id -u nobody >/dev/null 2>&1 || skip "no user nobody to run KWin as"
kwin_start "$WORK/kwin" wayland-huevane
kwin_pid=$KWIN_PID
# The session outlives KWin unless it goes at cleanup too.
adopt "$KWIN_SESSION_PID"
say "KWin (pid $kwin_pid) on $WAYLAND_DISPLAY, Xwayland $DISPLAY"

# code keys close: one row a case.
cases=(
    "#FFFFFF Return TERM"
    "#FEFFFF Tab Left shift+Tab Return TERM"
)
for row in "${cases[@]}"; do
    read -r code keys <<<"$row"
    keys=${keys% TERM}
    check "X client, SIGTERM after $keys: $code pastes after exit on both sides"
    start_app_kwin() {
        : >"$WORK/app.err"
        QT_QPA_PLATFORM=xcb spawn "$HUEVANE" >"$WORK/app.out" 2>"$WORK/app.err"
        APP_PID=$!
        APP_STATUS=
        active() {
            app_exited && fail "huevane exited with status $APP_STATUS: $(cat "$WORK/app.err")"
            [[ "$(xdotool getactivewindow getwindowpid 2>/dev/null)" == "$APP_PID" ]]
        }
        wait_for "huevane's window to be active" active
    }
    start_app_kwin
    # shellcheck disable=SC2086
    xdotool key --delay 50 $keys
    wait_for "the X clipboard to hold $code" x_clip "$code"
    term_and_time
    expect_wl_clip "$code" "after SIGTERM, on the Wayland side"
    wait_for "the X clipboard to hold $code after SIGTERM" x_clip "$code"
    expect_quiet "$WORK/app.err"
    ok "closed in ${CLOSING_MS} ms; wl-paste and xclip give $code; stderr clean"
    end_keepers "$DISPLAY"
done

say "PASS"
