#!/usr/bin/env bash
# Another program that copies at the worst moment, just before the program exits: its copy
# must win over the code we hand on. (An export the X server drops is tst_clipboard_x11's.)
# Usage: clipboard_race.sh HUEVANE CLIPMANAGER
source "$(dirname "$0")/lib.sh"
need_tools Xvfb openbox xdotool xclip xprop xwininfo import convert
[[ -n "${2:-}" && -x "${2:-}" ]] || skip "the test clipboard helper was not built (needs libxcb1-dev)"
helper=$2
e2e_begin "${1:-}"
start_x

# copier TEXT: another program that takes the clipboard with TEXT; sets COPIER.
copier() {
    : >"$WORK/copier.log"
    spawn "$helper" copy "$1" >"$WORK/copier.log" 2>&1
    COPIER=$!
    copier_owns() { grep -qx owned "$WORK/copier.log"; }
    wait_for "the other program to own the clipboard" copier_owns
}

check "a copy made by another program just before the exit is not overwritten"
# The program is stopped while the other program copies and is told to end, so it comes back
# to a queue holding both the loss of the clipboard and the request to end: the state in which
# a copy made in the last milliseconds before exit finds it.
for round in 1 2 3; do
    start_app
    wait_client_pixel $PREVIEW_INSIDE "255 255 255" "the preview at start"
    xdotool key Return
    expect_clip_exactly "#FFFFFF" "round $round, after Enter"
    kill -STOP "$APP_PID"
    copier "newer $round"
    kill -TERM "$APP_PID"
    kill -CONT "$APP_PID"
    expect_exit 0 "$E2E_DEADLINE"
    expect_clip_exactly "newer $round" "round $round, after the exit"
    grep -q 'could not be kept' "$WORK/app.err" &&
        fail "round $round: a superseded code was reported lost: $(cat "$WORK/app.err")"
    mapfile -t keepers < <(keeper_pids)
    ((${#keepers[@]} == 0)) || fail "round $round: a keeper runs for a superseded code"
    kill "$COPIER"
    wait "$COPIER" 2>/dev/null
done
ok "3 of 3 rounds: the newer copy stays, no keeper, nothing said"

say "PASS"
