#!/usr/bin/env bash
# When no window can be opened the program names the cause in one line and exits with an
# error status of its own: no crash, no core file, no chatter from Qt or the libraries below it.
# No display at all, a display with no server, a server that refuses us, a platform that does
# not exist: each is told apart.
# Usage: no_display.sh HUEVANE
source "$(dirname "$0")/lib.sh"
e2e_begin "${1:-}"

# A display number with no server behind it: no socket and no lock file.
no_server=
for ((n = 99; n < 200; n++)); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then
        no_server=:$n
        break
    fi
done
[[ -n "$no_server" ]] || fail "no free display number between 99 and 199"

# run_without_display DESCRIPTION CAUSE ENV-ARGS...: runs the program under `env ENV-ARGS` in
# an empty directory with core dumps allowed, so that a crash would leave its core there; the
# one line must contain CAUSE.
run_without_display() {
    local what=$1 cause=$2 status lines
    shift 2
    check "$what: exits non-zero (not by a signal) with one line on stderr and no core file"
    rm -rf "$WORK/run"
    mkdir "$WORK/run"
    (
        cd "$WORK/run" || exit 125
        ulimit -c unlimited 2>/dev/null
        exec timeout -k 5 "$E2E_DEADLINE" env "$@" "$HUEVANE" >"$WORK/app.out" 2>"$WORK/app.err"
    )
    status=$?
    [[ $status -ne 124 ]] || fail "$what: still running after ${E2E_DEADLINE}s"
    [[ $status -ne 0 ]] || fail "$what: exited with status 0"
    [[ $status -lt 128 ]] || fail "$what: ended by signal $((status - 128))"
    lines=$(awk 'END { print NR }' "$WORK/app.err")
    [[ $lines -eq 1 ]] || fail "$what: $lines lines on stderr, expected one: $(cat "$WORK/app.err")"
    [[ $(tail -c 1 "$WORK/app.err" | wc -l) -eq 1 ]] || fail "$what: stderr's line has no newline"
    grep -qF -- "$cause" "$WORK/app.err" || fail "$what: the line does not say '$cause'"
    [[ -s "$WORK/app.out" ]] && fail "$what: wrote to stdout: $(cat "$WORK/app.out")"
    local cores
    cores=$(find "$WORK/run" -mindepth 1 | head -n 5)
    [[ -z "$cores" ]] || fail "$what: left files behind: $cores"
    ok "status $status; stderr: $(cat "$WORK/app.err")"
}

no_display="no display can be reached (is DISPLAY or WAYLAND_DISPLAY set?)"
run_without_display "no DISPLAY, no WAYLAND_DISPLAY" "$no_display" \
    -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=
run_without_display "DISPLAY naming a display with no server" \
    "no X server answers at DISPLAY=$no_server" \
    -u WAYLAND_DISPLAY QT_QPA_PLATFORM= DISPLAY="$no_server"
run_without_display "the xcb platform asked for, no DISPLAY" "$no_display" \
    -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb
run_without_display "no XDG_RUNTIME_DIR either" "$no_display" \
    -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR QT_QPA_PLATFORM=
# From a Wayland desktop's environment Qt tries its Wayland platform first.
run_without_display "a Wayland session's environment, no display" "$no_display" \
    -u DISPLAY -u WAYLAND_DISPLAY XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=
run_without_display "the Wayland platform asked for, no compositor" \
    "no Wayland compositor answers at WAYLAND_DISPLAY=huevane-e2e-no-compositor" \
    -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=huevane-e2e-no-compositor

# A server that admits only the holders of its cookie: the display is fine, our credentials
# or our platform are not.
need_tools Xvfb xauth mcookie xdotool
add_cookie() { xauth -q -f "$1" add "$2" . "$3" 2>/dev/null || fail "cannot write $1"; }
cookie=$(mcookie)
add_cookie "$WORK/server.auth" :0 "$cookie"
xsession_start --screen 640x480x24 --auth "$WORK/server.auth" "$WORK"
display=$DISPLAY
add_cookie "$WORK/good.auth" "$display" "$cookie"
add_cookie "$WORK/wrong.auth" "$display" "$(mcookie)"
server_up() {
    DISPLAY=$display XAUTHORITY=$WORK/good.auth xdotool getdisplaygeometry >/dev/null 2>&1
}
wait_for "the X server on $display" server_up

refused="the X server at $display refused the connection: not authorised"
run_without_display "a wrong cookie" "$refused" \
    -u WAYLAND_DISPLAY QT_QPA_PLATFORM= DISPLAY="$display" XAUTHORITY="$WORK/wrong.auth"
run_without_display "no authority file" "$refused" \
    -u WAYLAND_DISPLAY QT_QPA_PLATFORM= DISPLAY="$display" XAUTHORITY="$WORK/missing.auth"
run_without_display "a platform that does not exist, the display fine" \
    'QT_QPA_PLATFORM asks for the platform "bogus", which is not installed' \
    -u WAYLAND_DISPLAY QT_QPA_PLATFORM=bogus DISPLAY="$display" XAUTHORITY="$WORK/good.auth"

say "PASS"
