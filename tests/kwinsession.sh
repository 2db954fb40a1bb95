# shellcheck shell=bash
# A virtual KWin with its Xwayland and a session bus of its own: shared by the KWin end-to-end
# test and the benchmark's KWin rows (sourced after tests/xsession.sh, whose wait_for, fail and
# XSESSION_SPAWN it uses the same way).

# kwin_start DIR SOCKET: starts the bus and KWin in DIR (made afresh, its parent opened to
# others) and exports WAYLAND_DISPLAY (DIR/SOCKET) and DISPLAY (its Xwayland) once both answer.
# KWin refuses to run as root, so there it runs as nobody. Its pid is in KWIN_PID; its session,
# which outlives KWin unless it is ended too, in KWIN_SESSION_PID. The log is DIR/kwin.log.
kwin_start() {
    local runtime=$1 socket=$2 spawn=${XSESSION_SPAWN:-xsession_remember}
    local user=() kwin=/usr/bin/kwin_wayland nobody
    rm -rf "$runtime"
    mkdir -p "$runtime" && chmod 0700 "$runtime"
    if [[ $(id -u) -eq 0 ]]; then
        nobody=$(id -u nobody 2>/dev/null) || fail "no user nobody to run KWin as"
        chmod 0711 "$(dirname "$runtime")"
        user=(setpriv --reuid="$nobody" --regid="$(id -g nobody)" --clear-groups)
    fi
    # kwin_wayland carries a file capability, which an unprivileged start refuses to exec; a
    # copy without it runs the same.
    if ! timeout -k 5 20 "${user[@]}" "$kwin" --version >/dev/null 2>&1; then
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

    "$spawn" env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
        "${user[@]}" dbus-daemon --session --nofork --nopidfile \
        --address="unix:path=$runtime/bus" >"$runtime/dbus.log" 2>&1
    wait_for "the session bus" test -S "$runtime/bus"
    "$spawn" env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" KWIN_COMPOSE=Q \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus" "${user[@]}" "$kwin" --virtual \
        --xwayland --socket "$socket" --width 1024 --height 768 --no-lockscreen \
        --no-global-shortcuts --no-kactivities "$runtime/session.sh" >"$runtime/kwin.log" 2>&1
    KWIN_PID=$!
    kwin_up() {
        kill -0 "$KWIN_PID" 2>/dev/null || fail "KWin ended: $(tail -n 5 "$runtime/kwin.log")"
        [[ -S $runtime/$socket && -s $runtime/xdisplay ]] &&
            DISPLAY=$(cat "$runtime/xdisplay") xprop -root -len 1 _NET_ACTIVE_WINDOW \
                >/dev/null 2>&1
    }
    wait_for "KWin and its Xwayland" kwin_up
    KWIN_SESSION_PID=$(cat "$runtime/session.pid")
    DISPLAY=$(cat "$runtime/xdisplay")
    export DISPLAY WAYLAND_DISPLAY=$runtime/$socket
}
