#!/usr/bin/env bash
# The program on a headless GNOME Shell with Xwayland and buses of its own, natively and as an
# X client. The code copied from the keyboard pastes after the close from both sides, with the
# Activities overview closed and open; mutter keeps the last text itself, so the close starts
# no keeper that waits for a focus, is prompt (the time is printed) and says nothing false.
# Usage: gnome_shell.sh HUEVANE E2E_REMOTEKEYS
source "$(dirname "$0")/lib.sh"
need_tools gnome-shell dbus-daemon gdbus Xwayland xclip xdotool wl-paste
e2e_begin "${1:-}"
REMOTEKEYS=${2:-}
[[ -n "$REMOTEKEYS" && -x "$REMOTEKEYS" ]] || skip "e2e_remotekeys was not built (Qt's D-Bus module)"
need_qt_wayland

# A system bus and a session bus of our own: the shell asks both, and the system's own must not
# see our tests.
gnome=$WORK/gnome
mkdir -p "$gnome"
for bus in system session; do
    cat >"$gnome/$bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>$bus</type>
  <listen>unix:path=$gnome/$bus-bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
CONF
    spawn dbus-daemon --config-file="$gnome/$bus.conf" --nofork --nopidfile \
        >"$WORK/dbus-$bus.log" 2>&1
done
wait_for "the buses" test -S "$gnome/system-bus" -a -S "$gnome/session-bus"
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$gnome/system-bus
export DBUS_SESSION_BUS_ADDRESS=unix:path=$gnome/session-bus

starts=0
start_shell() {
    starts=$((starts + 1))
    spawn gnome-shell --headless --wayland --virtual-monitor 1280x1024 \
        --wayland-display=wayland-huevane >"$WORK/gnome-shell.log" 2>&1
    shell_pid=$!
}
start_shell
shell_call() {
    timeout 10 gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method "$@" 2>>"$WORK/gdbus.log"
}
shell_up() {
    if ! kill -0 "$shell_pid" 2>/dev/null; then
        # The program has not started yet: a shell that ends now ended on its own, and is
        # started once more.
        if ((starts < 2)); then
            wait "$shell_pid" 2>/dev/null
            restarted "GNOME Shell" "ended: $(tail -n 1 "$WORK/gnome-shell.log")"
            rm -f "$XDG_RUNTIME_DIR"/wayland-huevane*
            start_shell
            return 1
        fi
        fail "GNOME Shell ended: $(tail -n 5 "$WORK/gnome-shell.log")"
    fi
    shell_call org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive >/dev/null
}
# The shell's own start, which a loaded machine slows most, has three times the usual bound.
# A shell that has not answered by then has hung on its own (the program has not started yet):
# it is started once more, as one that ended would be; a second one that hangs fails the test.
shell_deadline=$((SECONDS + 3 * E2E_DEADLINE))
until shell_up; do
    if ((SECONDS >= shell_deadline)); then
        why="hung: no answer on its session bus within $((3 * E2E_DEADLINE))s; gdbus: \
$(tail -n 1 "$WORK/gdbus.log" 2>/dev/null); its log: $(tail -n 2 "$WORK/gnome-shell.log" | xargs)"
        ((starts < 2)) || fail "GNOME Shell: $why"
        kill "$shell_pid" 2>/dev/null
        wait "$shell_pid" 2>/dev/null
        restarted "GNOME Shell" "$why"
        rm -f "$XDG_RUNTIME_DIR"/wayland-huevane*
        start_shell
        shell_deadline=$((SECONDS + 3 * E2E_DEADLINE))
    fi
    sleep 0.1
done
# For a failure's message: whether the shell itself is still there, and its last words if not.
shell_state() {
    kill -0 "$shell_pid" 2>/dev/null && return
    printf '; GNOME Shell has ended: %s' "$(tail -n 8 "$WORK/gnome-shell.log")"
}
export WAYLAND_DISPLAY=$XDG_RUNTIME_DIR/wayland-huevane
# mutter listens for X clients itself and starts Xwayland when the first comes; its display is
# the X socket the shell holds.
xwayland_socket() {
    local fd link inode
    for fd in /proc/"$shell_pid"/fd/*; do
        link=$(readlink "$fd" 2>/dev/null) || continue
        [[ $link == socket:* ]] || continue
        inode=${link#socket:[}
        awk -v i="${inode%]}" '$7 == i && $8 ~ /\/tmp\/\.X11-unix\/X[0-9]+$/ { print $8 }' \
            /proc/net/unix
    done | head -n 1
}
socket=
found_x() {
    socket=$(xwayland_socket)
    XAUTHORITY=$(compgen -G "$XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*" | head -n 1)
    [[ -n "$socket" && -n "$XAUTHORITY" ]]
}
wait_for "mutter's X display and its key" found_x
xwayland_display=:${socket##*/X}
export XAUTHORITY
say "GNOME Shell (pid $shell_pid) on $WAYLAND_DISPLAY, X display $xwayland_display"

overview() {
    shell_call org.freedesktop.DBus.Properties.Set org.gnome.Shell OverviewActive "<$1>" \
        >/dev/null || fail "the overview cannot be set to $1"
    in_state() {
        [[ "$(shell_call org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive)" \
            == "(<$1>,)" ]]
    }
    wait_for "the overview to be $1" in_state "$1"
}
x_clip() {
    DISPLAY=$xwayland_display timeout 10 xclip -o -selection clipboard >"$WORK/xclip" 2>/dev/null
    [[ "$(cat "$WORK/xclip")" == "$1" ]]
}
# Wayland programs read the clipboard with the keyboard focus, which needs a keyboard: one
# stays while wl-paste runs.
wl_clip_gnome() {
    "$REMOTEKEYS" --hold 3000 >/dev/null 2>&1 &
    local keyboard=$!
    sleep 0.4
    timeout 5 wl-paste --no-newline >"$WORK/clip" 2>/dev/null
    local status=$?
    kill "$keyboard" 2>/dev/null
    wait "$keyboard" 2>/dev/null
    [[ $status == 0 && "$(cat "$WORK/clip")" == "$1" ]]
}

# client overview code keys: one row a case (keysyms: Tab ff09, Left ff51, Shift ffe1,
# Return ff0d).
cases=(
    "wayland closed #FEFFFF 0xff09 0xff51 0xffe1+0xff09 0xff0d"
    "wayland open #FFFEFF 0xff09 0xff09 0xff51 0xffe1+0xff09 0xffe1+0xff09 0xff0d"
    "x11 closed #FDFFFF 0xff09 0xff51 0xff51 0xffe1+0xff09 0xff0d"
    "x11 open #FFFFFE 0xff09 0xff09 0xff09 0xff51 0xffe1+0xff09 0xffe1+0xff09 0xffe1+0xff09 0xff0d"
)
for row in "${cases[@]}"; do
    read -r client view code keys <<<"$row"
    check "$client client, closed with the overview $view: $code pastes after exit"
    overview false
    : >"$WORK/app.trace"
    if [[ $client == x11 ]]; then
        DISPLAY=$xwayland_display QT_QPA_PLATFORM=xcb spawn "$HUEVANE" >"$WORK/app.out" \
            2>"$WORK/app.trace"
    else
        WAYLAND_DEBUG=client QT_QPA_PLATFORM=wayland spawn "$HUEVANE" >"$WORK/app.out" \
            2>"$WORK/app.trace"
    fi
    APP_PID=$!
    APP_STATUS=
    mapped() {
        app_exited && fail "huevane exited with status $APP_STATUS: $(cat "$WORK/app.trace")"
        if [[ $client == x11 ]]; then
            [[ -n "$(DISPLAY=$xwayland_display xdotool search --onlyvisible --pid "$APP_PID" \
                2>/dev/null)" ]]
        else
            grep -q 'wl_surface@[0-9]*\.attach(wl_buffer@' "$WORK/app.trace"
        fi
    }
    wait_for "huevane's window to be mapped" mapped
    # shellcheck disable=SC2086
    "$REMOTEKEYS" $keys || fail "e2e_remotekeys $keys failed$(shell_state)"
    wait_for "the clipboard to hold $code (read from X)" x_clip "$code"
    [[ $view == open ]] && overview true
    # A desktop has a keyboard while the program closes: a keeper that waits for its focus
    # could get it, or (in the overview) wait in vain.
    "$REMOTEKEYS" --hold 5000 >/dev/null 2>&1 &
    keyboard=$!
    sleep 0.8
    started=$EPOCHREALTIME
    kill -TERM "$APP_PID"
    expect_exit 0 "$E2E_DEADLINE"
    closing_ms=$(ms_since "$started")
    kill "$keyboard" 2>/dev/null
    wait "$keyboard" 2>/dev/null
    wait_for "X programs to paste $code after the close" x_clip "$code"
    overview false
    wait_for "Wayland programs to paste $code after the close" wl_clip_gnome "$code"
    grep -v '^\[ *[0-9]*\.[0-9]*\] ' "$WORK/app.trace" >"$WORK/app.err" || true
    if grep -qiE 'error|fail|fatal|abort|crash|segmentation|critical|warning|could not' \
        "$WORK/app.err"; then
        fail "huevane's stderr: $(cat "$WORK/app.err")"
    fi
    [[ -z "$(wayland_keeper_pids)" ]] || fail "a wl-copy was left waiting: $(wayland_keeper_pids)"
    ok "closed in ${closing_ms} ms; xclip and wl-paste give $code; stderr clean"
    for pid in $(processes_in "DISPLAY=$xwayland_display" --any-arguments huevane-keeper); do
        kill "$pid" 2>/dev/null
    done
done

say "PASS"
