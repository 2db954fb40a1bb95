#!/usr/bin/env bash
# Closing is bounded whatever the X server does: with the server grabbed by another client, or
# stopped, the hand-over of the copied code gives up, says so in one line, and the program
# ends.
# Usage: clipboard_wedged.sh HUEVANE CLIPMANAGER
source "$(dirname "$0")/lib.sh"
need_tools Xvfb openbox xdotool xclip xprop xwininfo
[[ -n "${2:-}" && -x "${2:-}" ]] || skip "the test clipboard manager was not built (needs libxcb1-dev)"
grabber=$2
e2e_begin "${1:-}"

# The hand-over waits a second for a server that does not answer; the rest is slack for a
# loaded machine, far below the 15 s grab.
readonly ENDS_WITHIN=5
readonly GIVEN_UP="could not be kept after exit: the X server did not answer"

start_x
xvfb=${HARNESS_PIDS[0]}

# wedge: how the server is kept from answering while the program closes.
for wedge in grab stop; do
    check "closing while the X server is wedged ($wedge)"
    start_app
    xdotool key Return
    expect_clip_exactly "#FFFFFF" "after Enter"
    case $wedge in
    grab)
        : >"$WORK/grab.log"
        spawn "$grabber" grab 15 >"$WORK/grab.log" 2>&1
        grabbing=$!
        grabbed() { grep -qx grabbed "$WORK/grab.log"; }
        wait_for "the server grab" grabbed
        ;;
    stop) kill -STOP "$xvfb" ;;
    esac
    started=$EPOCHREALTIME
    kill -TERM "$APP_PID"
    expect_exit 0 "$ENDS_WITHIN"
    ms=$(ms_since "$started")
    # A grab ends with its client.
    case $wedge in
    grab) kill "$grabbing" ;;
    stop) kill -CONT "$xvfb" ;;
    esac
    mapfile -t lines <"$WORK/app.err"
    ((${#lines[@]} == 1)) && [[ ${lines[0]} == *"$GIVEN_UP"* ]] ||
        fail "expected one line saying the X server did not answer"
    ok "ended in ${ms} ms: ${lines[0]}"
done

say "PASS"
