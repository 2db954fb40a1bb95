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

# The session bus also starts the portal and its GNOME backend, and nothing else, when they are
# first asked for.
# shellcheck source=tests/e2e/gnome_lib.sh
source "$(dirname "$0")/gnome_lib.sh"
gnome_buses org.freedesktop.portal.Desktop org.freedesktop.impl.portal.desktop.gnome \
    org.freedesktop.impl.portal.PermissionStore
# Every call and signal on the session bus, for the portal's answers.
spawn dbus-monitor --session >"$WORK/monitor.log" 2>&1
wait_for "dbus-monitor" grep -q 'member=NameAcquired' "$WORK/monitor.log"

gnome_start "${MONITOR_W}x${MONITOR_H}"
# What the bus starts (the portal, its backend, a GTK program) shows its windows on the shell.
timeout -k 5 10 dbus-update-activation-environment WAYLAND_DISPLAY="$WAYLAND_DISPLAY" \
    XDG_CURRENT_DESKTOP=GNOME XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" || fail "the session bus's environment cannot be set"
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

shot() { gnome_shot; }
# The window's client area on the last screenshot at the monitor's SCALE; sets ox and oy.
find_window() { window_origin_at "$SCALE"; }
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
    remote_keys ctrl+p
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
    remote_keys Return
    wait_for "wl-paste to give $1" wl_clip_gnome "$1"
}

# pick_desktop: Ctrl+P, then a click on the desktop at (SPOT_X,SPOT_Y): the portal answers its
# colour, the preview shows it and "Clipboard" copies it.
pick_desktop() {
    ask_pick
    until_answer "a click on the desktop" \
        remote --pointer "${MONITOR_W}x${MONITOR_H}" "$SPOT_X,$SPOT_Y" click
    [[ $(last_answer) == "$desktop" ]] ||
        fail "the portal answered $(last_answer), the desktop is $desktop"
    wait_for "the preview to show $desktop" preview_is "$desktop"
    clipboard_is "$desktop"
    ok "the picker took $desktop after $ATTEMPTS click(s); the preview shows it, wl-paste gives it"
}

check "wayland client: Ctrl+P opens the shell's picker, a click on the desktop takes its colour"
start_native
readonly SPOT_X=$((MONITOR_W - 80)) SPOT_Y=$((MONITOR_H - 80))
desktop=$(pixel_at $SPOT_X $SPOT_Y)
[[ $(pixel_at $((ox + 100)) $((oy + 88))) == "#FFFFFF" ]] ||
    fail "the preview is not white at start"
pick_desktop

check "wayland client: Esc in the shell's picker cancels, and nothing changes"
toplevels_before=$(toplevels)
ask_pick
until_answer "Esc" remote_keys Escape
[[ $(last_answer) == cancelled ]] || fail "the portal answered $(last_answer) to Esc"
wait_for "the preview to still show $desktop" preview_is "$desktop"
clipboard_is "$desktop"
[[ $(toplevels) == "$toplevels_before" ]] || fail "the cancel opened a window"
expect_quiet_trace
ok "cancelled after $ATTEMPTS Esc(s); the preview and the clipboard still give $desktop, no report"
term_and_time

check "x11 client on the shell's Xwayland: Ctrl+P picks through the portal too"
gnome_xwayland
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
pick_desktop
term_and_time
end_keepers "$xwayland_display"

FOCUSED=true
check "wayland client at scale 2: the own title bar beside a GTK window's header bar"
display_config() {
    timeout -k 5 10 gdbus call --session --dest org.gnome.Mutter.DisplayConfig \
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
remote_keys alt+space
menu_open() { shot; [[ "$(convert "$WORK/shot.png" -depth 8 rgb:- | md5sum)" != "$screen" ]]; }
wait_for "the shell's window menu to open" menu_open
remote_keys Escape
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
