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

runtime=$WORK/kwin
mkdir -p "$runtime"
chmod 0700 "$runtime"
user=()
if [[ $(id -u) -eq 0 ]]; then
    nobody=$(id -u nobody 2>/dev/null) || skip "no user nobody to run KWin as"
    chmod 0711 "$WORK"
    user=(setpriv --reuid="$nobody" --regid="$(id -g nobody)" --clear-groups)
fi
# kwin_wayland carries a file capability, which an unprivileged start refuses to exec; a copy
# without it runs the same.
kwin=/usr/bin/kwin_wayland
if ! "${user[@]}" "$kwin" --version >/dev/null 2>&1; then
    cp "$kwin" "$runtime/kwin_wayland"
    kwin=$runtime/kwin_wayland
fi
# KWin starts this as its session: it lets us into its Xwayland and tells us the display.
cat >"$runtime/session.sh" <<SESSION
#!/bin/sh
echo \$\$ >"$runtime/session.pid"
xhost +si:localuser:$(id -un) >/dev/null && echo "\$DISPLAY" >"$runtime/xdisplay"
exec sleep 600
SESSION
chmod +x "$runtime/session.sh"
[[ ${#user[@]} -eq 0 ]] || chown -R "$nobody:$(id -g nobody)" "$runtime"

spawn env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
    "${user[@]}" dbus-daemon --session --nofork --nopidfile --address="unix:path=$runtime/bus" \
    >"$WORK/dbus.log" 2>&1
wait_for "the session bus" test -S "$runtime/bus"
spawn env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" KWIN_COMPOSE=Q \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus" \
    "${user[@]}" "$kwin" --virtual --xwayland --socket wayland-huevane --width 1024 --height 768 \
    --no-lockscreen --no-global-shortcuts --no-kactivities "$runtime/session.sh" \
    >"$WORK/kwin.log" 2>&1
kwin_pid=$!
xwayland_display=
kwin_up() {
    kill -0 "$kwin_pid" 2>/dev/null || fail "KWin ended: $(tail -n 5 "$WORK/kwin.log")"
    xwayland_display=$(cat "$runtime/xdisplay" 2>/dev/null)
    [[ -S "$runtime/wayland-huevane" && -n "$xwayland_display" ]] &&
        DISPLAY=$xwayland_display xprop -root -len 1 _NET_ACTIVE_WINDOW >/dev/null 2>&1
}
wait_for "KWin and its Xwayland" kwin_up
# The session outlives KWin unless it goes at cleanup too.
adopt "$(cat "$runtime/session.pid")"
export WAYLAND_DISPLAY=$runtime/wayland-huevane DISPLAY=$xwayland_display
say "KWin (pid $kwin_pid) on $WAYLAND_DISPLAY, Xwayland $DISPLAY"

our_keepers() {
    keeper_pids
    wayland_keeper_pids
}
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
    wait_for "the X clipboard to hold $code" clip_is "$code"
    term_and_time
    expect_wl_clip "$code" "after SIGTERM, on the Wayland side"
    wait_for "the X clipboard to hold $code after SIGTERM" clip_is "$code"
    expect_quiet "$WORK/app.err"
    ok "closed in ${CLOSING_MS} ms; wl-paste and xclip give $code; stderr clean"
    for pid in $(our_keepers); do kill "$pid" 2>/dev/null; done
done

say "PASS"
