#!/usr/bin/env bash
# Picking on a headless GNOME Shell through the desktop portal with GNOME's own backend, natively
# and as an X client: Ctrl+P opens the shell's picker, a click on the desktop takes its colour,
# read back through the clipboard; Esc in the picker cancels and changes nothing. Then the
# monitor at scale 2: the window's own title bar beside libadwaita's header bar, the same height
# and ground with and without the focus (screenshots in $E2E_SHOTS when set).
# Usage: portal_gnome.sh HUEVANE E2E_REMOTEKEYS
source "$(dirname "$0")/lib.sh"
need_tools gnome-shell dbus-daemon dbus-monitor gdbus wl-paste convert
e2e_begin "${1:-}"
REMOTEKEYS=${2:-}
[[ -n "$REMOTEKEYS" && -x "$REMOTEKEYS" ]] ||
    skip "e2e_remotekeys was not built (Qt's D-Bus module)"
for portal in xdg-desktop-portal xdg-desktop-portal-gnome; do
    [[ -x /usr/libexec/$portal ]] || skip "$portal is not installed (scripts/deps.sh test)"
done
need_qt_wayland

# The virtual monitor: large enough that mutter offers scale 2 for it.
readonly MONITOR_W=1920 MONITOR_H=1200

# A system bus and a session bus of our own, as gnome_shell.sh has them; the session bus also
# starts the portal and its GNOME backend, and nothing else, when they are first asked for.
gnome=$WORK/gnome
mkdir -p "$gnome/services"
for service in org.freedesktop.portal.Desktop org.freedesktop.impl.portal.desktop.gnome \
    org.freedesktop.impl.portal.PermissionStore; do
    ln -s "/usr/share/dbus-1/services/$service.service" "$gnome/services/" ||
        fail "no D-Bus service file for $service"
done
for bus in system session; do
    services=
    [[ $bus == session ]] && services="<servicedir>$gnome/services</servicedir>"
    cat >"$gnome/$bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>$bus</type>
  <listen>unix:path=$gnome/$bus-bus</listen>
  <auth>EXTERNAL</auth>
  $services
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
# Every call and signal on the session bus, for the portal's answers.
spawn dbus-monitor --session >"$WORK/monitor.log" 2>&1
wait_for "dbus-monitor" grep -q 'member=NameAcquired' "$WORK/monitor.log"

starts=0
start_shell() {
    starts=$((starts + 1))
    spawn gnome-shell --headless --wayland --virtual-monitor "${MONITOR_W}x${MONITOR_H}" \
        --wayland-display=wayland-huevane >"$WORK/gnome-shell.log" 2>&1
    shell_pid=$!
}
shell_call() {
    timeout 10 gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method "$@" 2>>"$WORK/gdbus.log"
}
shell_up() {
    if ! kill -0 "$shell_pid" 2>/dev/null; then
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
# As gnome_shell.sh: the shell's start has three times the usual bound, and one that hangs or
# ends before the program runs is started once more.
start_shell
shell_deadline=$((SECONDS + 3 * E2E_DEADLINE))
until shell_up; do
    if ((SECONDS >= shell_deadline)); then
        why="hung: no answer on its session bus within $((3 * E2E_DEADLINE))s"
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
shell_state() {
    kill -0 "$shell_pid" 2>/dev/null && return
    printf '; GNOME Shell has ended: %s' "$(tail -n 8 "$WORK/gnome-shell.log")"
}
export WAYLAND_DISPLAY=$XDG_RUNTIME_DIR/wayland-huevane
# What the bus starts (the portal, its backend, a GTK program) shows its windows on the shell.
dbus-update-activation-environment WAYLAND_DISPLAY="$WAYLAND_DISPLAY" XDG_CURRENT_DESKTOP=GNOME \
    XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" || fail "the session bus's environment cannot be set"
say "GNOME Shell (pid $shell_pid) on $WAYLAND_DISPLAY"
# The shell opens its overview once it has started, a while after it answers on the bus; one
# closed before that opens again over our window. It is closed, and seen closed, once it has
# opened, before a window of ours maps.
overview_is() {
    [[ "$(shell_call org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive)" \
        == "(<$1>,)" ]]
}
WAIT_DEADLINE=$((3 * E2E_DEADLINE)) wait_for "the overview the shell opens at start" \
    overview_is true
close_overview() {
    shell_call org.freedesktop.DBus.Properties.Set org.gnome.Shell OverviewActive "<false>" \
        >/dev/null || fail "the overview cannot be closed"
    wait_for "the overview to close" overview_is false
}

keys() { "$REMOTEKEYS" "$@" || fail "e2e_remotekeys $* failed$(shell_state)"; }
shot() {
    "$REMOTEKEYS" --screenshot "$WORK/shot.png" 2>>"$WORK/shot.log" ||
        fail "no screenshot: $(tail -n 3 "$WORK/shot.log")$(shell_state)"
}
pixel_at() { convert "$WORK/shot.png" -format "#%[hex:p{$1,$2}]" info: | cut -c1-7; }

# Wayland programs read the clipboard with the keyboard focus, which needs a keyboard: one
# stays while wl-paste runs (as in gnome_shell.sh).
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
# The window's client area on the last screenshot at the monitor's SCALE: found by swatch 15
# (magenta, the only magenta on the screen), whose inside starts at (289,209) of it. Sets ox
# and oy; false while the window does not show.
find_window() {
    local found any x y
    found=$(convert "$WORK/shot.png" -fill black +opaque '#FF00FF' -trim \
        -format '%[fx:maxima.r] %[fx:page.x] %[fx:page.y]' info: 2>/dev/null)
    read -r any x y <<<"$found"
    [[ $any == 1 && $x -ge 0 ]] || return 1
    ox=$((x - 289 * SCALE)) oy=$((y - 209 * SCALE))
}
# The window with the focus: its own bar (47 pixels a scale) in the focused header bar's grey.
window_shown() {
    app_exited && fail "huevane exited with status $APP_STATUS: $(grep -v '^\[' "$WORK/app.trace")"
    shot && find_window &&
        [[ $(pixel_at $((ox + 4 * SCALE)) $((oy - 43 * SCALE))) == "#EBEBEB" ]]
}
preview_is() {
    shot && find_window && [[ $(pixel_at $((ox + 100 * SCALE)) $((oy + 88 * SCALE))) == "$1" ]]
}
# Calls and answers on the session bus so far: the shell asked for its picker by the portal's
# backend, and the portal's answers to the program.
shell_picks() {
    grep -c 'interface=org.gnome.Shell.Screenshot; member=PickColor$' "$WORK/monitor.log"
}
responses() {
    grep -c 'interface=org.freedesktop.portal.Request; member=Response$' "$WORK/monitor.log"
}
# The code of the last answer, or "cancelled", or what else it said.
last_answer() {
    awk '/^(method|signal|error)/ { in_answer = 0 }
         /interface=org.freedesktop.portal.Request; member=Response$/ {
             in_answer = 1; start = NR; code = ""; c = 0
         }
         in_answer && NR == start + 1 { code = $2 }
         in_answer && /^ *double / { v[c++] = $2 }
         END {
             if (code == 1) print "cancelled"
             else if (code == 0 && c == 3)
                 printf "#%02X%02X%02X\n", v[0] * 255 + 0.5, v[1] * 255 + 0.5, v[2] * 255 + 0.5
             else print "response " code
         }' "$WORK/monitor.log"
}
toplevels() { grep -c 'xdg_surface@[0-9]*\.get_toplevel(' "$WORK/app.trace"; }

SCALE=1
start_native() {
    close_overview
    XDG_CURRENT_DESKTOP=GNOME start_compositor_client wayland ""
    wait_for "huevane's window on a screenshot, with the focus" window_shown
}
# The X client's window has the focus again once wl-paste's own window has gone. (Natively
# mutter gives it back as well, but the window cannot tell: Qt shows a window without the
# keyboard, as between two runs of e2e_remotekeys, in the backdrop look.)
FOCUSED=true
focused() { wait_for "huevane's window to have the focus" "$FOCUSED"; }
# ask_pick: Ctrl+P, and the shell asked for its picker through the portal.
ask_pick() {
    local before
    before=$(shell_picks)
    focused
    keys 0xffe3+0x70
    asked() { (($(shell_picks) > before)); }
    wait_for "the portal's backend to ask the shell for its picker" asked
}
# until_answer WHAT ACTION...: the shell's picker takes input only once it is up, which no
# signal tells; the ACTION (a click on the desktop, Esc), harmless outside the picker, is
# repeated until the portal answers, and ATTEMPTS says how often it took.
until_answer() {
    local what=$1 before deadline=$((SECONDS + E2E_DEADLINE))
    shift
    before=$(responses)
    ATTEMPTS=0
    until (($(responses) > before)); do
        ((SECONDS < deadline)) ||
            fail "no answer from the portal within ${E2E_DEADLINE}s of $ATTEMPTS tries of $what"
        ATTEMPTS=$((ATTEMPTS + 1))
        "$@" || fail "$what failed$(shell_state)"
    done
}
clipboard_is() {
    focused
    keys 0xff0d
    wait_for "wl-paste to give $1" wl_clip_gnome "$1"
}

check "wayland client: Ctrl+P opens the shell's picker, a click on the desktop takes its colour"
start_native
readonly SPOT_X=$((MONITOR_W - 80)) SPOT_Y=$((MONITOR_H - 80))
desktop=$(pixel_at $SPOT_X $SPOT_Y)
[[ $(pixel_at $((ox + 100)) $((oy + 88))) == "#FFFFFF" ]] ||
    fail "the preview is not white at start"
ask_pick
until_answer "a click on the desktop" \
    "$REMOTEKEYS" --pointer "${MONITOR_W}x${MONITOR_H}" "$SPOT_X,$SPOT_Y" click
[[ $(last_answer) == "$desktop" ]] ||
    fail "the portal answered $(last_answer), the desktop is $desktop"
wait_for "the preview to show $desktop" preview_is "$desktop"
clipboard_is "$desktop"
ok "the picker took $desktop after $ATTEMPTS click(s); the preview shows it, wl-paste gives it"

check "wayland client: Esc in the shell's picker cancels, and nothing changes"
toplevels_before=$(toplevels)
ask_pick
until_answer "Esc" "$REMOTEKEYS" 0xff1b
[[ $(last_answer) == cancelled ]] || fail "the portal answered $(last_answer) to Esc"
wait_for "the preview to still show $desktop" preview_is "$desktop"
clipboard_is "$desktop"
[[ $(toplevels) == "$toplevels_before" ]] || fail "the cancel opened a window"
expect_quiet_trace
ok "cancelled after $ATTEMPTS Esc(s); the preview and the clipboard still give $desktop, no report"
term_and_time

check "x11 client on the shell's Xwayland: Ctrl+P picks through the portal too"
# mutter starts Xwayland for the first X client; its display is the X socket the shell holds
# (as in gnome_shell.sh).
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
export XAUTHORITY
xwayland_display=:${socket##*/X}
close_overview
start_compositor_client x11 "$xwayland_display"
x_window=
x_active() {
    app_exited && fail "huevane exited with status $APP_STATUS: $(cat "$WORK/app.trace")"
    x_window=$(DISPLAY=$xwayland_display xdotool search --onlyvisible --pid "$APP_PID" \
        2>/dev/null | head -n 1)
    [[ -n "$x_window" && "$(DISPLAY=$xwayland_display xdotool getactivewindow 2>/dev/null)" \
        == "$x_window" ]]
}
wait_for "huevane's X window to be mapped with the focus" x_active
FOCUSED=x_active
x_shown() { shot && find_window; }
wait_for "huevane's X window on a screenshot" x_shown
[[ $(pixel_at $((ox + 100)) $((oy + 88))) == "#FFFFFF" ]] ||
    fail "the preview is not white at start"
# The clipboard still holds the colour the last program picked: white first, then the pick.
clipboard_is "#FFFFFF"
ask_pick
until_answer "a click on the desktop" \
    "$REMOTEKEYS" --pointer "${MONITOR_W}x${MONITOR_H}" "$SPOT_X,$SPOT_Y" click
[[ $(last_answer) == "$desktop" ]] ||
    fail "the portal answered $(last_answer), the desktop is $desktop"
wait_for "the preview to show $desktop" preview_is "$desktop"
clipboard_is "$desktop"
ok "the picker took $desktop after $ATTEMPTS click(s); the preview shows it, wl-paste gives it"
term_and_time
for pid in $(processes_in "DISPLAY=$xwayland_display" --any-arguments huevane-keeper); do
    kill "$pid" 2>/dev/null
done

FOCUSED=true
check "wayland client at scale 2: the own title bar beside a GTK window's header bar"
display_config() {
    timeout 10 gdbus call --session --dest org.gnome.Mutter.DisplayConfig \
        --object-path /org/gnome/Mutter/DisplayConfig \
        --method "org.gnome.Mutter.DisplayConfig.$1" "${@:2}" 2>>"$WORK/gdbus.log"
}
state=$(display_config GetCurrentState) || fail "mutter gives no display state"
serial=$(grep -o '^(uint32 [0-9]*' <<<"$state" | grep -o '[0-9]*$')
mode=$(grep -o "'${MONITOR_W}x${MONITOR_H}@[0-9.]*'" <<<"$state" | head -n 1)
[[ -n "$serial" && -n "$mode" ]] || fail "no serial or mode in mutter's state: $state"
display_config ApplyMonitorsConfig "$serial" 1 \
    "[(0, 0, 2.0, uint32 0, true, [('Meta-0', $mode, @a{sv} {})])]" "@a{sv} {}" >/dev/null ||
    fail "mutter refused scale 2: $(tail -n 1 "$WORK/gdbus.log")"
scaled() { display_config GetCurrentState | grep -q '\[(0, 0, 2.0, uint32 0, true'; }
wait_for "the monitor to be at scale 2" scaled
SCALE=2
# runs X Y H: the colours down a column of the last screenshot from (X,Y), H pixels, as one
# "COUNT #RRGGBB" line a run of one colour.
runs() {
    convert "$WORK/shot.png" -crop "1x$3+$1+$2" +repage -depth 8 txt:- |
        awk 'NR > 1 { print substr($3, 1, 7) }' | uniq -c | awk '{ print $1, $2 }'
}
# header_bar X Y: GTK's bar (ground and bottom line) or ours, down the column X from the bar's
# top at Y; sets ground, ground_rows and line_rows.
header_bar() {
    local rest
    read -r ground_rows ground < <(runs "$1" "$2" 200 | head -n 1)
    read -r line_rows rest < <(runs "$1" "$2" 200 | sed -n 2p)
}
# GTK's window, maximised under the shell's top bar (black, from the top), on the right of
# the screen where ours will not cover it.
readonly GTK_X=$((MONITOR_W - 120))
gtk_bar() {
    shot
    local top rest
    read -r top rest < <(runs $GTK_X 0 200 | head -n 1)
    [[ $rest == "#000000" ]] || return 1
    gtk_top=$top
    header_bar $GTK_X "$gtk_top"
    ((line_rows > 0 && line_rows < 5 && ground_rows > 40))
}
GDK_BACKEND=wayland spawn adwaita-1-demo >"$WORK/adwaita.log" 2>&1
wait_for "GTK's window and its header bar" gtk_bar
gtk_focused=$ground gtk_height=$((ground_rows + line_rows))
start_native
grep -q 'wl_surface@[0-9]*\.set_buffer_scale(2)' "$WORK/app.trace" ||
    fail "the window did not draw at scale 2"
# Ours, with the focus, above its client area; GTK's, behind it, once it has redrawn itself
# without the focus.
both_drawn() {
    gtk_bar && [[ $ground != "$gtk_focused" ]] || return 1
    gtk_backdrop=$ground
    find_window && [[ $(pixel_at $((ox + 8)) $((oy - 86))) == "$gtk_focused" ]]
}
wait_for "GTK's bar without the focus, ours with it" both_drawn
SHOTS=${E2E_SHOTS:-$WORK}
mkdir -p "$SHOTS"
cp "$WORK/shot.png" "$SHOTS/frame-gnome-scale2.png"
bar=$((gtk_height))
header_bar $((ox + 8)) $((oy - bar))
[[ $ground == "$gtk_focused" && $((ground_rows + line_rows)) == "$bar" ]] ||
    fail "our bar is $ground_rows rows of $ground and $line_rows of a line;" \
        "GTK's with the focus is $gtk_height rows of $gtk_focused"
[[ $(pixel_at $((ox + 8)) $((oy - bar - 1))) != "$ground" ]] ||
    fail "our bar is taller than GTK's $gtk_height rows"
ok "at scale 2 our bar is $bar pixels of $gtk_focused as GTK's focused one" \
    "($SHOTS/frame-gnome-scale2.png)"
# Without the focus (the shell's window menu, Alt+Space, then Esc; and no keyboard left once
# e2e_remotekeys has ended, which Qt shows as inactive too) ours shows the backdrop look,
# beside GTK's, still without the focus.
screen=$(convert "$WORK/shot.png" -depth 8 rgb:- | md5sum)
keys 0xffe9+0x20
menu_open() { shot; [[ "$(convert "$WORK/shot.png" -depth 8 rgb:- | md5sum)" != "$screen" ]]; }
wait_for "the shell's window menu to open" menu_open
keys 0xff1b
focused_at="$ox $oy"
backdrop() {
    gtk_bar && [[ $ground == "$gtk_backdrop" ]] || return 1
    find_window && [[ "$ox $oy" == "$focused_at" ]] || return 1
    header_bar $((ox + 8)) $((oy - bar))
    [[ $ground == "$gtk_backdrop" ]]
}
wait_for "our bar to show GTK's backdrop ground $gtk_backdrop" backdrop
cp "$WORK/shot.png" "$SHOTS/frame-gnome-scale2-backdrop.png"
ok "without the focus our bar is $gtk_backdrop as GTK's ($SHOTS/frame-gnome-scale2-backdrop.png)"
term_and_time
say PASS
