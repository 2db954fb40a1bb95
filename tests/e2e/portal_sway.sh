#!/usr/bin/env bash
# Picking on sway through the desktop portal, natively and as an X client of sway's Xwayland:
# the portal stack Debian ships (xdg-desktop-portal with its -wlr and -gtk backends, on a
# session bus of the test's own with a pipewire daemon, as -wlr needs one) picks the pixel a
# stand-in for slurp names; the colour is read back through the clipboard. A code pasted with
# Ctrl+V is taken in natively. Then a stand-in portal gives the answers a real one rarely does:
# a cancel, an error, and none at all (the window stays responsive, a second Ctrl+P is ignored
# and closing ends the program at once; the time is printed).
# Usage: portal_sway.sh HUEVANE PORTALSTANDIN
source "$(dirname "$0")/lib.sh"
need_tools sway swaymsg swaybg jq setpriv wtype wl-paste wl-copy grim convert Xwayland xhost \
    xclip xdotool dbus-daemon gdbus pipewire
e2e_begin "${1:-}"
STANDIN=${2:-}
[[ -n "$STANDIN" && -x "$STANDIN" ]] || fail "no stand-in portal given: '${STANDIN}'"
for portal in xdg-desktop-portal xdg-desktop-portal-wlr xdg-desktop-portal-gtk; do
    [[ -x /usr/libexec/$portal ]] || skip "$portal is not installed (scripts/deps.sh test)"
done
need_qt_wayland
start_sway 1 force

# A background of a colour no control has, which the picks below aim at outside the window.
readonly BACKGROUND="51 102 153" BACKGROUND_CODE="#336699" OUTSIDE="1000 740"
sway_msg "output HEADLESS-1 bg ${BACKGROUND_CODE} solid_color" >/dev/null ||
    fail "sway cannot set its background"
background_shown() {
    wl_shoot
    [[ "$(pixel $OUTSIDE)" == "$BACKGROUND" ]]
}
wait_for "the background to show $BACKGROUND_CODE" background_shown

# slurp as -wlr runs it ("slurp -p"): it prints the point in $WORK/point, as a person's click
# there would, and notes each run.
mkdir -p "$WORK/bin"
cat >"$WORK/bin/slurp" <<SLURP
#!/bin/sh
echo "slurp \$*" >>"$WORK/slurp.log"
read -r x y <"$WORK/point"
echo "\$x,\$y 1x1"
SLURP
chmod +x "$WORK/bin/slurp"
: >"$WORK/slurp.log"

# The real portal's session: a bus that starts the portals on demand with sway's desktop name,
# and pipewire, without which -wlr 0.7 ends at start.
spawn pipewire >"$WORK/pipewire.log" 2>&1
wait_for "pipewire's socket" test -S "$XDG_RUNTIME_DIR/pipewire-0"
spawn env PATH="$WORK/bin:$PATH" XDG_CURRENT_DESKTOP=sway \
    dbus-daemon --session --nofork --nopidfile --print-address=1 >"$WORK/bus" 2>"$WORK/bus.log"
wait_for "the portal's session bus" test -s "$WORK/bus"
PORTAL_BUS=$(head -n 1 "$WORK/bus")
# The portal's first start (its own stores and services with it) is the slowest step here: on
# two processors beside a sanitized suite it outlasted the program's 25 s wait for the call's
# reply. Started before the rows, so that each row's call meets a running portal.
DBUS_SESSION_BUS_ADDRESS=$PORTAL_BUS timeout -k 5 130 gdbus call --session --timeout 120 \
    --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.StartServiceByName org.freedesktop.portal.Desktop 0 \
    >"$WORK/portal-start" 2>&1 || fail "the portal did not start: $(cat "$WORK/portal-start")"

# The program's windows (its main window and a failure report) in sway's tree.
app_windows() {
    sway_msg -t get_tree | jq --argjson pid "$APP_PID" \
        '[.. | objects | select(.pid? == $pid and (.type? == "con" or .type? == "floating_con"))]
         | length'
}
windows_are() { [[ "$(app_windows)" == "$1" ]]; }
wait_preview() { E2E_SHOOT=wl_shoot wait_client_pixel $PREVIEW_INSIDE "$1" "$2: the preview"; }
slurp_runs() { [[ "$(grep -c . "$WORK/slurp.log")" == "$1" ]]; }
start_client() {
    if [[ $1 == x11 ]]; then
        DISPLAY=$XWAYLAND_DISPLAY QT_QPA_PLATFORM=xcb start_wayland_app
    else
        start_wayland_app
    fi
}

# client "X Y" (a point of the output, or of the window's client area with +) code: a row each.
picks=(
    "wayland $OUTSIDE $BACKGROUND_CODE"
    "wayland +$(swatch_centre 3) #800000"
    "x11 $OUTSIDE $BACKGROUND_CODE"
)
for row in "${picks[@]}"; do
    read -r client x y code <<<"$row"
    check "$client client, the real portal: Ctrl+P picks $code at ($x,$y)"
    DBUS_SESSION_BUS_ADDRESS=$PORTAL_BUS start_client "$client"
    wait_preview "255 255 255" "at start"
    if [[ $x == +* ]]; then
        x=$((CLIENT_X + ${x#+})) y=$((CLIENT_Y + y))
    fi
    echo "$x $y" >"$WORK/point"
    runs=$(grep -c . "$WORK/slurp.log")
    wl_keys ctrl+p
    # The first pick starts the portal and its backends on the bus: on two processors beside a
    # sanitized suite that took longer than any one step here.
    WAIT_DEADLINE=$((3 * WAIT_DEADLINE)) \
        wait_for "the portal to run slurp" slurp_runs $((runs + 1))
    read -r r g b < <(printf '%d %d %d\n' 0x"${code:1:2}" 0x"${code:3:2}" 0x"${code:5:2}")
    wait_preview "$r $g $b" "after the pick"
    wl_keys Return
    expect_wl_clip "$code" "\"Clipboard\" after the pick"
    x_side=
    if [[ $client == x11 ]]; then
        wait_for "xclip to give $code" x_clip "$code" "$XWAYLAND_DISPLAY"
        x_side="; xclip gives it too"
    fi
    grep -qx 'slurp -p' "$WORK/slurp.log" || fail "the portal ran slurp as $(tail -n 1 "$WORK/slurp.log")"
    close_on_sway kill
    expect_quiet "$WORK/app.err"
    ok "the preview shows $code; wl-paste gives it$x_side; stderr clean"
    end_keepers "$XWAYLAND_DISPLAY"
done

check "wayland client: Ctrl+V takes a code in, and text that is no code changes nothing"
DBUS_SESSION_BUS_ADDRESS=$PORTAL_BUS start_wayland_app
# text code: a row each; the code is what "Clipboard" copies after the paste.
pastes=(
    "#12ab34|#12AB34"
    "  rgb(1, 2, 3) |#010203"
    "navy|#000080"
    "not a code|#000080"
    "#12345|#000080"
)
for row in "${pastes[@]}"; do
    text=${row%|*} code=${row#*|}
    spawn wl-copy --foreground -- "$text"
    expect_wl_clip "$text" "the text to paste"
    read -r r g b < <(printf '%d %d %d\n' 0x"${code:1:2}" 0x"${code:3:2}" 0x"${code:5:2}")
    wl_keys ctrl+v
    wait_preview "$r $g $b" "after pasting '$text'"
    wl_keys Return
    expect_wl_clip "$code" "\"Clipboard\" after pasting '$text'"
    wl_shoot
    [[ "$(preview_code)" == "$code" ]] || fail "after pasting '$text' the preview shows $(preview_code)"
done
close_on_sway kill
ok "each accepted form gives its code, and refused text leaves the colour as it was"
end_keepers "$XWAYLAND_DISPLAY"

# The stand-in portal on a bus of its own that starts nothing, told how to answer.
standin_bus=0
start_standin() {
    local dir=$WORK/standin-$((++standin_bus))
    mkdir -p "$dir"
    start_bus session "$dir"
    STANDIN_BUS=$BUS_ADDRESS
    STANDIN_LOG=$dir/standin.log
    DBUS_SESSION_BUS_ADDRESS=$STANDIN_BUS spawn "$STANDIN" "$@" >"$STANDIN_LOG" 2>&1
    wait_for "the stand-in portal" grep -qx ready "$STANDIN_LOG"
}
picks_asked() { [[ "$(grep -c '^PickColor ' "$STANDIN_LOG")" == "$1" ]]; }

check "wayland client, a cancel: nothing changes, nothing is said, and the next pick asks again"
start_standin cancel
DBUS_SESSION_BUS_ADDRESS=$STANDIN_BUS start_wayland_app
wl_keys Tab Left shift+Tab ctrl+p
wait_for "the portal to be asked" picks_asked 1
# A second pick is asked for only once the first has ended.
wl_keys ctrl+p
wait_for "the portal to be asked again" picks_asked 2
wl_keys Return
expect_wl_clip "#FEFFFF" "\"Clipboard\" after the cancels"
windows_are 1 || fail "a cancel opened a window: $(app_windows) windows"
close_on_sway kill
expect_quiet "$WORK/app.err"
ok "the code stays #FEFFFF, no report, stderr clean"

check "wayland client, an error: one report, the colour kept, and the next pick asks again"
start_standin error
DBUS_SESSION_BUS_ADDRESS=$STANDIN_BUS start_wayland_app
for attempt in 1 2; do
    wl_keys ctrl+p
    wait_for "the portal to be asked ($attempt)" picks_asked "$attempt"
    wait_for "the failure report ($attempt)" windows_are 2
    wl_keys Return
    wait_for "the report to be dismissed ($attempt)" windows_are 1
done
wl_keys Return
expect_wl_clip "#FFFFFF" "\"Clipboard\" after the failed picks"
close_on_sway kill
ok "two picks, two reports, the code still #FFFFFF"

check "wayland client, a portal that never answers: responsive, Ctrl+P ignored, closed at once"
start_standin silent
DBUS_SESSION_BUS_ADDRESS=$STANDIN_BUS start_wayland_app
wl_keys ctrl+p
wait_for "the portal to be asked" picks_asked 1
wl_keys Tab Left Left ctrl+p shift+Tab Return
wait_preview "253 255 255" "the red slider stepped during the pick"
expect_wl_clip "#FDFFFF" "\"Clipboard\" during the pick"
picks_asked 1 || fail "the second Ctrl+P asked the portal again: $(cat "$STANDIN_LOG")"
close_on_sway kill
ok "the window painted and copied #FDFFFF, the portal was asked once; closed in ${CLOSING_MS} ms"

check "x11 client, a portal that never answers: a held \"Dark\" ramps, closed at once"
start_standin silent
DBUS_SESSION_BUS_ADDRESS=$STANDIN_BUS DISPLAY=$XWAYLAND_DISPLAY QT_QPA_PLATFORM=xcb \
    start_wayland_app
wl_keys ctrl+p
wait_for "the portal to be asked" picks_asked 1
# The keys after the second Ctrl+P show it has been handled.
wl_keys ctrl+p Tab Left
wait_preview "254 255 255" "the red slider stepped during the pick"
read -r dark_x dark_y <<<"$DARK_BUTTON"
DISPLAY=$XWAYLAND_DISPLAY xdotool mousemove $((CLIENT_X + dark_x)) $((CLIENT_Y + dark_y)) \
    mousedown 1
stepped() {
    wl_shoot
    local r
    read -r r _ < <(client_pixel $PREVIEW_INSIDE)
    ((r <= 250))
}
wait_for "the preview to step down while \"Dark\" is held" stepped
DISPLAY=$XWAYLAND_DISPLAY xdotool mouseup 1
picks_asked 1 || fail "the second Ctrl+P asked the portal again: $(cat "$STANDIN_LOG")"
close_on_sway kill
ok "the ramp ran during the pick, the portal was asked once; closed in ${CLOSING_MS} ms"
end_keepers "$XWAYLAND_DISPLAY"

say "PASS"
