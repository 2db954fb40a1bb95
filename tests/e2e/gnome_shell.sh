#!/usr/bin/env bash
# The program on a headless GNOME Shell with Xwayland and buses of its own, natively and as an
# X client. The code copied from the keyboard pastes after the close from both sides, with the
# Activities overview closed and open; mutter keeps the last text itself, so the close starts
# no keeper that waits for a focus, is prompt (the time is printed) and says nothing false.
# mutter draws no frames: natively the window draws its own title bar in the look of GNOME's
# header bars (a screenshot of it in $E2E_SHOTS when set), where a click at a maximise button's
# place changes nothing, a drag moves the window, a right click opens the shell's window menu
# (Esc closes it), minimise hides it and close ends it, the code kept.
# Usage: gnome_shell.sh HUEVANE E2E_REMOTEKEYS
source "$(dirname "$0")/lib.sh"
need_tools gnome-shell dbus-daemon gdbus Xwayland xclip xdotool wl-paste convert
e2e_begin "${1:-}"
REMOTEKEYS=${2:-}
[[ -n "$REMOTEKEYS" && -x "$REMOTEKEYS" ]] || skip "e2e_remotekeys was not built (Qt's D-Bus module)"
need_qt_wayland

# shellcheck source=tests/e2e/gnome_lib.sh
source "$(dirname "$0")/gnome_lib.sh"
gnome_buses
gnome_start 1280x1024
gnome_xwayland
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

# client overview code keys: one row a case.
cases=(
    "wayland closed #FEFFFF Tab Left shift+Tab Return"
    "wayland open #FFFEFF Tab Tab Left shift+Tab shift+Tab Return"
    "x11 closed #FDFFFF Tab Left Left shift+Tab Return"
    "x11 open #FFFFFE Tab Tab Tab Left shift+Tab shift+Tab shift+Tab Return"
)
for row in "${cases[@]}"; do
    read -r client view code keys <<<"$row"
    check "$client client, closed with the overview $view: $code pastes after exit"
    overview false
    start_compositor_client "$client" "$xwayland_display"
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
    remote_keys $keys
    wait_for "the clipboard to hold $code (read from X)" x_clip "$code" "$xwayland_display"
    [[ $view == open ]] && overview true
    # A desktop has a keyboard while the program closes: a keeper that waits for its focus
    # could get it, or (in the overview) wait in vain.
    timeout -k 5 60 "$REMOTEKEYS" --hold 5000 >/dev/null 2>&1 &
    keyboard=$!
    sleep 0.8
    term_and_time
    stop_pid "$keyboard" "e2e_remotekeys --hold"
    wait_for "X programs to paste $code after the close" x_clip "$code" "$xwayland_display"
    overview false
    wait_for "Wayland programs to paste $code after the close" wl_clip_gnome "$code"
    expect_quiet_trace
    [[ -z "$(wayland_keeper_pids)" ]] || fail "a wl-copy was left waiting: $(wayland_keeper_pids)"
    ok "closed in ${CLOSING_MS} ms; xclip and wl-paste give $code; stderr clean"
    end_keepers "$xwayland_display"
done

check "wayland client: the window's own title bar, without maximise"
# start_native: the program natively, its requests traced, once mapped.
start_native() {
    overview false
    client=wayland
    # As a GNOME session names its desktop to the programs it starts.
    XDG_CURRENT_DESKTOP=GNOME start_compositor_client wayland ""
    wait_for "huevane's window to be mapped" mapped
}
# requests NAME: how many xdg_toplevel.NAME requests the program has made.
requests() { grep -c "xdg_toplevel@[0-9]*\.$1(" "$WORK/app.trace"; }
# colours X Y W H: how many colours that part of the last screenshot holds.
colours() {
    convert "$WORK/shot.png" -crop "${3}x${4}+$1+$2" +repage -format '%k' info:
}
# region X Y W H: a checksum of that part of the last screenshot.
region() {
    convert "$WORK/shot.png" -crop "${3}x${4}+$1+$2" +repage -depth 8 rgb:- | md5sum
}
# shot: a screenshot; sets origin to the client area's top-left corner, empty when the window
# does not show.
shot() {
    local ox oy
    app_exited && fail "huevane exited with status $APP_STATUS"
    gnome_shot
    origin=
    window_origin_at 1 && origin="$ox $oy"
    return 0
}
# pointer X Y ACTION...: e2e_remotekeys's pointer at (X,Y) of the client area (1280x1024 the
# virtual monitor's height).
pointer() {
    remote --pointer 1280x1024 "$((ox + $1)),$((oy + $2))" "${@:3}" ||
        fail "e2e_remotekeys --pointer failed$(shell_state)"
}
start_native
# mutter draws no frames: the window is its own bar, a header bar of 47 pixels, over the
# 458x240; its round buttons of 24 pixels are centred 17 pixels from each other's edge of a
# square of 34, the last 6 pixels from the bar's end.
bar=47
close_x=$((458 - 6 - 17)) minimise_x=$((458 - 6 - 34 - 17)) spare_x=$((458 - 6 - 68 - 17))
button_y=$((-bar + 23))
for request in "set_min_size(458, $((240 + bar)))" "set_max_size(458, $((240 + bar)))"; do
    grep -q "xdg_toplevel@[0-9]*\.$request" "$WORK/app.trace" ||
        fail "the window never asked for $request"
done
# The bar: header bar grey around a caption in the middle, a circle with its glyph in each of
# its two buttons at the right end, and the ground alone where Qt's bar would have its
# maximise button, a third button from the right.
drawn() {
    shot
    [[ -n "$origin" ]] || return 1
    read -r ox oy <<<"$origin"
    (($(colours $((ox + 179)) $((oy - bar + 8)) 100 30) > 1 &&
        $(colours $((ox + close_x - 12)) $((oy + button_y - 12)) 24 24) > 2 &&
        $(colours $((ox + minimise_x - 12)) $((oy + button_y - 12)) 24 24) > 2 &&
        $(colours $((ox + spare_x - 12)) $((oy + button_y - 12)) 24 24) == 1)) &&
        [[ $(pixel_at $((ox + 4)) $((oy - bar + 4))) == "#EBEBEB" &&
            $(pixel_at $((ox + close_x + 10)) $((oy + button_y))) == "#D"* ]]
}
wait_for "the window and its title bar on a screenshot" drawn
SHOTS=${E2E_SHOTS:-$WORK}
mkdir -p "$SHOTS"
convert "$WORK/shot.png" -crop "458x$((240 + bar))+$ox+$((oy - bar))" +repage \
    "$SHOTS/frame-gnome-native.png"
ok "client area at ($ox,$oy); header bar, caption, round minimise and close:" \
    "$SHOTS/frame-gnome-native.png"
# A click there is a click on the bar: it asks for a move, and a move without motion leaves
# the window where it is.
window=$(region "$ox" $((oy - bar)) 458 $((240 + bar)))
moves=$(requests move)
pointer "$spare_x" "$button_y" click
clicked() { [[ $(requests move) -gt $moves ]]; }
wait_for "the click to reach the title bar" clicked
unchanged() {
    shot
    [[ "$origin" == "$ox $oy" && "$(region "$ox" $((oy - bar)) 458 $((240 + bar)))" == "$window" ]]
}
wait_for "the window to stay in place and drawn as before" unchanged
[[ $(requests set_maximized) -eq 0 ]] || fail "the program asked to be maximised"
ok "a click where a maximise button would sit: no maximise asked, in place, drawn as before"
# The screen below the window, where the shell's window menu, taller than the window, reaches
# from a right click on the bar.
beside() { region $((ox + 100)) $((oy + 244)) 200 60; }
screen=$(beside)
pointer 100 -20 rightclick
menu_open() { shot; [[ "$(beside)" != "$screen" ]]; }
wait_for "the shell's window menu to open over the window" menu_open
grep -q "xdg_toplevel@[0-9]*\.show_window_menu(wl_seat@[0-9]*, [0-9]*, 100, $((bar - 20)))" \
    "$WORK/app.trace" || fail "the window menu was not asked for at (100,$((bar - 20)))"
convert "$WORK/shot.png" -crop "500x$((260 + bar))+$ox+$((oy - bar))" +repage \
    "$SHOTS/frame-gnome-menu.png"
remote_keys Escape
# The shell leaves the window without the focus then: its bar shows the backdrop look.
menu_closed() { shot; [[ "$origin" == "$ox $oy" && "$(beside)" == "$screen" ]]; }
wait_for "Esc to close the window menu" menu_closed
convert "$WORK/shot.png" -crop "458x$((240 + bar))+$ox+$((oy - bar))" +repage \
    "$SHOTS/frame-gnome-backdrop.png"
ok "a right click opens the shell's window menu ($SHOTS/frame-gnome-menu.png); Esc closes it"
pointer 100 -20 drag 100,80
moved() { shot; [[ "$origin" == "$((ox + 100)) $((oy + 80))" ]]; }
wait_for "the drag to move the window by (100,80)" moved
ox=$((ox + 100)) oy=$((oy + 80))
ok "a drag on the caption moved it to ($ox,$oy)"
remote_keys Tab Left shift+Tab Return
wait_for "the clipboard to hold #FEFFFF (read from X)" x_clip "#FEFFFF" "$xwayland_display"
pointer "$close_x" "$button_y" click
expect_exit 0 "$E2E_DEADLINE"
wait_for "Wayland programs to paste #FEFFFF after the close" wl_clip_gnome "#FEFFFF"
ok "the close button ends it; xclip and wl-paste give #FEFFFF"
start_native
wait_for "the window and its title bar on a screenshot" drawn
pointer "$minimise_x" "$button_y" click
minimised() { [[ $(requests set_minimized) -gt 0 ]] && shot && [[ -z "$origin" ]]; }
wait_for "the minimise button to hide the window" minimised
ok "the minimise button hides it"
kill -TERM "$APP_PID"
expect_exit 0 "$E2E_DEADLINE"

say "PASS"
