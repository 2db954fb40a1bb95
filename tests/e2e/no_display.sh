#!/usr/bin/env bash
# Without a display the program says so in one line and exits with an error status of its
# own: no crash, no core file, no chatter from Qt.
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

# run_without_display DESCRIPTION ENV-ARGS...: runs the program under `env ENV-ARGS` in an
# empty directory with core dumps allowed, so that a crash would leave its core there.
run_without_display() {
    local what=$1 status lines
    shift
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
    [[ -s "$WORK/app.out" ]] && fail "$what: wrote to stdout: $(cat "$WORK/app.out")"
    local cores
    cores=$(find "$WORK/run" -mindepth 1 | head -n 5)
    [[ -z "$cores" ]] || fail "$what: left files behind: $cores"
    ok "status $status; stderr: $(cat "$WORK/app.err")"
}

run_without_display "no DISPLAY, no WAYLAND_DISPLAY" \
    -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=
run_without_display "DISPLAY naming a display with no server" \
    -u WAYLAND_DISPLAY QT_QPA_PLATFORM= DISPLAY="$no_server"
run_without_display "the xcb platform asked for, no DISPLAY" \
    -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb
run_without_display "no XDG_RUNTIME_DIR either" \
    -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR QT_QPA_PLATFORM=
# From a Wayland desktop's environment Qt tries its Wayland platform first.
run_without_display "a Wayland session's environment, no display" \
    -u DISPLAY -u WAYLAND_DISPLAY XDG_SESSION_TYPE=wayland QT_QPA_PLATFORM=
run_without_display "the Wayland platform asked for, no compositor" \
    -u DISPLAY QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=huevane-e2e-no-compositor

say "PASS"
