#!/usr/bin/env bash
# The program on sway with Xwayland, as most sway sessions run: once as an X client of sway's
# Xwayland (with WAYLAND_DISPLAY set, as in the session) and once natively. Each copies with
# Enter and is closed by the compositor or by SIGTERM; afterwards Wayland programs paste the
# code, and X programs do wherever an X client, not sway's bridge, serves it. The close time is
# printed, and nothing false goes to stderr.
# Usage: sway_xwayland.sh HUEVANE
source "$(dirname "$0")/lib.sh"
need_tools sway swaymsg jq setpriv wtype wl-paste wl-copy Xwayland xhost xclip
e2e_begin "${1:-}"
need_qt_wayland
start_sway 1 force


# client close code keys: one row a case.
cases=(
    "x11 kill #FEFFFF Tab Left shift+Tab Return"
    "x11 TERM #FFFEFF Tab Tab Left shift+Tab shift+Tab Return"
    "wayland kill #FFFFFE Tab Tab Tab Left shift+Tab shift+Tab shift+Tab Return"
    "wayland TERM #FDFFFF Tab Left Left shift+Tab Return"
)
for row in "${cases[@]}"; do
    read -r client close code keys <<<"$row"
    check "$client client, closed by $close: $code pastes after exit"
    if [[ $client == x11 ]]; then
        DISPLAY=$XWAYLAND_DISPLAY QT_QPA_PLATFORM=xcb start_wayland_app
    else
        start_wayland_app
    fi
    # shellcheck disable=SC2086
    wl_keys $keys
    expect_wl_clip "$code" "before the close"
    close_on_sway "$close"
    expect_wl_clip "$code" "after the close, on the Wayland side"
    # An X client leaves the code with our keeper, which serves every X program. A native one
    # leaves it with sway's bridge, which X programs read only while an X window has the focus.
    x_side="served by sway's bridge"
    if x_clip "$code" "$XWAYLAND_DISPLAY"; then
        x_side="xclip gives $code"
    elif [[ $client == x11 ]]; then
        fail "xclip does not give $code after the close"
    fi
    expect_quiet "$WORK/app.err"
    ok "closed in ${CLOSING_MS} ms; wl-paste gives $code; X side: $x_side; stderr clean"
    end_keepers "$XWAYLAND_DISPLAY"
done

# A wl-copy that reads the code and exits 0 without ever taking the clipboard (a broken wrapper,
# say) keeps nothing: the close stays bounded and one line says the code was lost.
mkdir -p "$WORK/bin"
printf '#!/bin/sh\ncat >/dev/null\nexit 0\n' >"$WORK/bin/wl-copy"
chmod +x "$WORK/bin/wl-copy"
for client in wayland x11; do
    check "$client client, a wl-copy that takes nothing: one line says so"
    if [[ $client == x11 ]]; then
        # Without a keeper of our own on X, so that the Wayland side is all there is to check.
        PATH=$WORK/bin:$PATH DISPLAY=$XWAYLAND_DISPLAY QT_QPA_PLATFORM=xcb start_wayland_app
    else
        PATH=$WORK/bin:$PATH start_wayland_app
    fi
    wl_keys Return
    expect_wl_clip "#FFFFFF" "before the close"
    term_and_time
    lines=$(grep -c 'could not be kept after exit' "$WORK/app.err")
    if [[ $client == wayland ]]; then
        [[ $lines == 1 ]] && grep -q 'wl-copy ended but did not take the clipboard' "$WORK/app.err" ||
            fail "expected one line on the lost code, stderr: $(cat "$WORK/app.err")"
    elif [[ -n "$(processes_in "DISPLAY=$XWAYLAND_DISPLAY" --any-arguments huevane-keeper)" ]]; then
        # Our X keeper serves the code, and sway offers it to Wayland programs from there.
        [[ $lines == 0 ]] || fail "a loss reported while our keeper serves: $(cat "$WORK/app.err")"
    else
        [[ $lines == 1 ]] || fail "expected one line on the lost code, stderr: $(cat "$WORK/app.err")"
    fi
    ok "closed in ${CLOSING_MS} ms; stderr: $(tr '\n' ' ' <"$WORK/app.err")"
    end_keepers "$XWAYLAND_DISPLAY"
done

say "PASS"
