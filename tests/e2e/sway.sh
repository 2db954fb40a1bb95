#!/usr/bin/env bash
# The program on a real Wayland desktop: a headless sway with a seat, keys from a virtual
# keyboard, the clipboard read through the data-control protocol. The window's identity and
# size, its look (the same picture as on X11, and at output scale 2 the picture doubled), the
# keyboard's way to "Clipboard" and the sliders, and what is left on the clipboard after the
# program has been closed by the compositor or by SIGTERM.
# Usage: sway.sh HUEVANE
source "$(dirname "$0")/lib.sh"
need_tools sway swaymsg jq setpriv wtype wl-paste wl-copy grim convert
e2e_begin "${1:-}"
need_tools Xvfb openbox xdotool xprop xwininfo import
need_qt_wayland

# The same program on X11 first: its client area is the picture the Wayland one must match.
start_x
start_app
pointer_to 5 5
wait_client_pixel $PREVIEW_INSIDE "255 255 255" "the preview on X11"
# The window repaints once it is active (the focused button's look), which a loaded machine may
# show a moment after the preview: the picture is the one two grabs in a row agree on.
x11_look=
settled_on_x11() {
    shoot
    local now
    now=$(client_region 458 240 0 0)
    [[ $now == "$x11_look" ]] && return 0
    x11_look=$now
    return 1
}
wait_for "the window's picture on X11 to settle" settled_on_x11
close_by_wm
expect_exit 0 "$E2E_DEADLINE"

start_sway 1

# The client area's pixels, relative to its top-left corner, in the last grab.
expect_pixels() {
    local what=$1 spot x y want got
    shift
    for spot in "$@"; do
        read -r x y want <<<"$spot"
        got=$(client_pixel "$x" "$y")
        [[ "$got" == "$want" ]] || fail "$what: pixel ($x,$y) is rgb($got), expected rgb($want)"
    done
}
wait_wl_pixel() { E2E_SHOOT=wl_shoot wait_client_pixel "$@"; }
no_keeper() { [[ -z "$(wayland_keeper_pids)" ]]; }

check "the window's app id and title, floating at 458x240"
WAYLAND_DEBUG=client start_wayland_app
window=$(sway_window)
jq -e '.app_id == "org.huevane.Huevane" and .name == "Huevane"' <<<"$window" >/dev/null ||
    fail "app id and title: $(jq -c '{app_id, name}' <<<"$window")"
jq -e '.type == "floating_con" and .rect.width == 458 and .rect.height == 240' \
    <<<"$window" >/dev/null || fail "placement: $(jq -c '{type, rect}' <<<"$window")"
ok "app id org.huevane.Huevane, title Huevane, a floating 458x240 window"

check "it is drawn as on X11"
wait_wl_pixel $PREVIEW_INSIDE "255 255 255" "the preview's inside"
expect_pixels "the preview" "8 8 0 0 0" "192 168 0 0 0" "9 9 255 255 255" "191 167 255 255 255"
as_on_x11() {
    wl_shoot
    [[ "$(client_region 458 240 0 0)" == "$x11_look" ]]
}
wait_for "the client area to be the picture it is on X11" as_on_x11
ok "the client area is the same picture, pixel for pixel, as on X11"

check "Enter at start copies #FFFFFF"
wl_keys Return
expect_wl_clip "#FFFFFF" "Enter on the focused Clipboard"
ok "wl-paste gives #FFFFFF"

check "Tab shows a focus mark on the red slider, which takes Left"
wl_shoot
slider_look=$(client_region 221 16 228 20)
# The window is active only while a keyboard exists: wtype's goes when it ends, so this one
# stays until the mark has been seen.
keys_wtype Tab
spawn timeout -k 5 60 wtype -s "${E2E_WTYPE_SETTLE:-300}" "${WTYPE_ARGS[@]}" -s 60000
typist=$!
marked() {
    wl_shoot
    [[ "$(client_region 221 16 228 20)" != "$slider_look" ]]
}
wait_for "the red slider to show the focus" marked
stop_pid "$typist" "the holding wtype"
wl_keys Left Left Left shift+Tab Return
expect_wl_clip "#FCFFFF" "Tab, Left x3, Shift+Tab, Enter"
wl_shoot
[[ "$(preview_code)" == "#FCFFFF" ]] || fail "the preview shows $(preview_code)"
ok "the red slider's pixels change with the focus; #FCFFFF copied and shown"

check "closed by the compositor: status 0, the code still on the clipboard"
# The trace of the first window: it asked for a fixed size and nothing alarming went to stderr.
grep -v '^\[ *[0-9]*\.[0-9]*\] ' "$WORK/app.err" >"$WORK/app.stderr" || true
for request in 'set_min_size(458, 240)' 'set_max_size(458, 240)'; do
    grep -q "xdg_toplevel@[0-9]*\.$request" "$WORK/app.err" ||
        fail "the window never asked for $request"
done
close_on_sway kill
expect_wl_clip "#FCFFFF" "after swaymsg kill"
keeper=$(wayland_keeper_pids)
[[ -n "$keeper" ]] || fail "no keeper serves the clipboard"
if grep -qiE 'error|fail|fatal|abort|crash|segmentation|critical|warning' "$WORK/app.stderr"; then
    fail "huevane's stderr: $(cat "$WORK/app.stderr")"
fi
ok "status 0; wl-paste gives #FCFFFF from the keeper (pid $keeper)"

check "the keeper ends when another program copies"
spawn wl-copy --foreground "from another program"
expect_wl_clip "from another program" "after another program copied"
wait_for "the keeper to end" no_keeper
ok "the keeper is gone"

check "SIGTERM: status 0, the code still on the clipboard"
start_wayland_app
wl_keys Tab Left Tab Left Left shift+Tab shift+Tab Return
expect_wl_clip "#FEFDFF" "the code before SIGTERM"
close_on_sway TERM
expect_wl_clip "#FEFDFF" "after SIGTERM"
[[ -n "$(wayland_keeper_pids)" ]] || fail "no keeper serves the clipboard"
ok "status 0; wl-paste gives #FEFDFF"

check "nothing copied, no keeper"
spawn wl-copy --foreground "copied before the start"
expect_wl_clip "copied before the start" "another program's text"
wait_for "the previous keeper to end" no_keeper
start_wayland_app
close_on_sway kill
no_keeper || fail "a keeper was left: $(wayland_keeper_pids)"
expect_wl_clip "copied before the start" "after a run that copied nothing"
ok "status 0, no keeper, the other program's text untouched"

check "at output scale 2 the window is 916x480 device pixels, its outlines and bevels doubled"
sway_msg "output HEADLESS-1 scale 2" >/dev/null || fail "sway cannot scale its output"
desktop=$(pixel 1 1)
start_wayland_app
window=$(sway_window)
jq -e '.rect.width == 458 and .rect.height == 240' <<<"$window" >/dev/null ||
    fail "at scale 2 the window is $(jq -c .rect <<<"$window") in logical pixels"
wait_wl_pixel 200 176 "255 255 255" "the preview's inside at scale 2"
# The preview's box is (16,16) to (385,337); its outline is two pixels on every side.
expect_pixels "the preview at scale 2" "16 16 0 0 0" "17 17 0 0 0" "18 18 255 255 255" \
    "385 337 0 0 0" "384 336 0 0 0" "383 335 255 255 255" "16 337 0 0 0" "385 16 0 0 0"
# Nothing of the code panel, the preview or the swatches lets the desktop through.
for box in "178 42 480 272" "370 322 16 16" "98 50 16 360" "98 50 800 416"; do
    read -r w h x y <<<"$box"
    count=$(count_colour "$w" "$h" "$x" "$y" "$desktop")
    [[ "$count" == 0 ]] || fail "$count pixels of the box $box show the desktop rgb($desktop)"
done
close_on_sway kill
ok "916x480, a 2-pixel outline on all four sides, no pixel of the desktop shows through"

say "PASS"
