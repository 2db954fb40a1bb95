# shellcheck shell=bash
# A headless GNOME Shell with buses of its own, for gnome_shell.sh and portal_gnome.sh (sourced
# after lib.sh, once e2e_begin has run and REMOTEKEYS names e2e_remotekeys): its start, bounded
# and started once more when it fails on its own, its calls, its Xwayland, its screenshots and
# its clipboard. Every call to the shell or to e2e_remotekeys has a bound: a shell that has
# stopped answering would otherwise hold each one for D-Bus's own 25 s, or for ever.

# gnome_buses [SERVICE...]: a system bus and a session bus of our own (the shell asks both, and
# the system's own must not see our tests); the session bus starts the named D-Bus services
# when first asked, and nothing else.
gnome_buses() {
    local gnome=$WORK/gnome service services=
    mkdir -p "$gnome/services"
    for service in "$@"; do
        ln -s "/usr/share/dbus-1/services/$service.service" "$gnome/services/" ||
            fail "no D-Bus service file for $service"
        services=$gnome/services
    done
    start_bus system "$gnome"
    export DBUS_SYSTEM_BUS_ADDRESS=$BUS_ADDRESS
    start_bus session "$gnome" "$services"
    export DBUS_SESSION_BUS_ADDRESS=$BUS_ADDRESS
}

# remote ARGS...: e2e_remotekeys, bounded: each of its calls to the shell may wait 25 s.
remote() { timeout -k 5 60 "$REMOTEKEYS" "$@"; }
# remote_keys KEY...: keys (tests/harness.sh's words) through e2e_remotekeys's keyboard.
remote_keys() {
    keys_keysyms "$@"
    remote "${KEYSYMS[@]}" || fail "e2e_remotekeys $* failed$(shell_state)"
}
shell_call() {
    timeout -k 5 10 gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method "$@" 2>>"$WORK/gdbus.log"
}
# For a failure's message: whether the shell itself is still there, and its last words if not.
shell_state() {
    kill -0 "$shell_pid" 2>/dev/null && return
    printf '; GNOME Shell has ended: %s' "$(tail -n 8 "$WORK/gnome-shell.log")"
}

gnome_name_free() {
    [[ "$(timeout -k 5 10 gdbus call --session --dest org.freedesktop.DBus \
        --object-path /org/freedesktop/DBus --method org.freedesktop.DBus.NameHasOwner \
        org.gnome.Shell 2>>"$WORK/gdbus.log")" == "(false,)" ]]
}

# gnome_start WxH: the shell on a virtual monitor of that size, once it answers on its session
# bus; WAYLAND_DISPLAY names it, shell_pid is its process. The shell's own start, which a
# loaded machine slows most, has three times the usual bound. One that ends, or has not
# answered by then, has failed on its own (the program has not started yet): it is started once
# more; a second one that fails fails the test.
gnome_start() {
    local monitor=$1 why deadline
    GNOME_STARTS=0
    gnome_spawn() {
        GNOME_STARTS=$((GNOME_STARTS + 1))
        rm -f "$XDG_RUNTIME_DIR"/wayland-huevane*
        spawn gnome-shell --headless --wayland --virtual-monitor "$monitor" \
            --wayland-display=wayland-huevane >"$WORK/gnome-shell.log" 2>&1
        shell_pid=$!
        say "GNOME Shell starting (pid $shell_pid, start $GNOME_STARTS)"
    }
    gnome_spawn
    deadline=$((SECONDS + 3 * E2E_DEADLINE))
    while :; do
        why=
        if ! pid_running "$shell_pid"; then
            why="ended: $(tail -n 1 "$WORK/gnome-shell.log")"
        elif shell_call org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive \
            >/dev/null; then
            break
        elif ((SECONDS >= deadline)); then
            why="hung: no answer on its session bus within $((3 * E2E_DEADLINE))s; gdbus: \
$(tail -n 1 "$WORK/gdbus.log" 2>/dev/null); its log: $(tail -n 2 "$WORK/gnome-shell.log" | xargs)"
        fi
        if [[ -n $why ]]; then
            ((GNOME_STARTS < 2)) || fail "GNOME Shell: $why"
            # A hung shell's SIGTERM handler runs in the main loop that has hung.
            stop_pid "$shell_pid" "the hung GNOME Shell"
            restarted "GNOME Shell" "$why"
            # The bus frees the shell's name only once it has seen the connection go; a shell
            # started before that refuses to run beside it.
            wait_for "the session bus to free the name org.gnome.Shell" gnome_name_free
            gnome_spawn
            deadline=$((SECONDS + 3 * E2E_DEADLINE))
        fi
        sleep 0.1
    done
    export WAYLAND_DISPLAY=$XDG_RUNTIME_DIR/wayland-huevane
}

# gnome_xwayland: mutter listens for X clients itself and starts Xwayland when the first comes;
# its display is the X socket the shell holds. Sets xwayland_display and exports XAUTHORITY.
gnome_xwayland() {
    local socket=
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
    found_x() {
        socket=$(xwayland_socket)
        XAUTHORITY=$(compgen -G "$XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*" | head -n 1)
        [[ -n "$socket" && -n "$XAUTHORITY" ]]
    }
    wait_for "mutter's X display and its key" found_x
    xwayland_display=:${socket##*/X}
    export XAUTHORITY
}

# wl_clip_gnome TEXT: Wayland programs paste TEXT. They read the clipboard with the keyboard
# focus, which needs a keyboard: one stays while wl-paste runs.
wl_clip_gnome() {
    timeout -k 5 60 "$REMOTEKEYS" --hold 3000 >/dev/null 2>&1 &
    local keyboard=$!
    sleep 0.4
    timeout -k 5 5 wl-paste --no-newline >"$WORK/clip" 2>/dev/null
    local status=$?
    stop_pid "$keyboard" "e2e_remotekeys --hold"
    [[ $status == 0 && "$(cat "$WORK/clip")" == "$1" ]]
}

# gnome_shot: a screenshot of the monitor into $WORK/shot.png.
gnome_shot() {
    remote --screenshot "$WORK/shot.png" 2>>"$WORK/shot.log" ||
        fail "no screenshot: $(tail -n 3 "$WORK/shot.log")$(shell_state)"
}
# pixel_at X Y: "#RRGGBB" of the last screenshot there.
pixel_at() { convert "$WORK/shot.png" -format "#%[hex:p{$1,$2}]" info: | cut -c1-7; }
# window_origin_at SCALE: sets ox and oy to the client area's top-left corner on the last
# screenshot, found by swatch 15 (magenta, the only magenta on the screen), whose inside starts
# at (289,209) of it at scale 1; false while the window does not show.
window_origin_at() {
    local found any x y
    # Everything but magenta turned black, trimmed to what is left: the swatch's box.
    found=$(convert "$WORK/shot.png" -fill black +opaque '#FF00FF' -trim \
        -format '%[fx:maxima.r] %[fx:page.x] %[fx:page.y]' info: 2>/dev/null)
    read -r any x y <<<"$found"
    # With none left, the trim gives one pixel outside the picture.
    [[ $any == 1 && $x -ge 0 ]] || return 1
    ox=$((x - 289 * $1)) oy=$((y - 209 * $1))
}
