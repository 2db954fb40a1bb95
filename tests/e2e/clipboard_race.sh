#!/usr/bin/env bash
# Other programs that copy at the worst moment: just before the program exits, whose copy must
# win over the code we hand on; and at once after each of our exports, which must then be
# reported as failed rather than look done.
# Usage: clipboard_race.sh HUEVANE CLIPMANAGER
source "$(dirname "$0")/lib.sh"
need_tools Xvfb openbox xdotool xclip xprop xwininfo import convert
[[ -n "${2:-}" && -x "${2:-}" ]] || skip "the test clipboard helper was not built (needs libxcb1-dev)"
helper=$2
e2e_begin "${1:-}"
start_x

# copier MODE TEXT: another program that takes the clipboard with TEXT; sets COPIER.
copier() {
    : >"$WORK/copier.log"
    spawn "$helper" "$1" "$2" >"$WORK/copier.log" 2>&1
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
    copier copy "newer $round"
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

# The report of a failed export: the program's other visible window.
report_window() {
    local window
    REPORT=
    for window in $(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null); do
        [[ "$window" == "$APP_WIN" ]] || REPORT=$window
    done
    [[ -n "$REPORT" ]]
}
report_gone() { ! report_window; }

check "an export another program takes straight back is reported"
start_app
wait_client_pixel $PREVIEW_INSIDE "255 255 255" "the preview at start"
copier reassert "someone else's"
for click in 1 2 3; do
    wait_for "the window to be active" activate
    xdotool key Return
    wait_for "click $click: the report of the failed export" report_window
    [[ "$(xdotool getwindowname "$REPORT")" == Huevane ]] ||
        fail "the report is captioned '$(xdotool getwindowname "$REPORT")'"
    report_active() {
        xdotool windowactivate "$REPORT" >/dev/null 2>&1
        [[ "$(xdotool getactivewindow 2>/dev/null)" == "$REPORT" ]]
    }
    wait_for "click $click: the report to take the focus" report_active
    xdotool key Return
    wait_for "click $click: the report to be dismissed" report_gone
done
expect_clip_exactly "someone else's" "while the other program holds on"
kill "$COPIER"
wait "$COPIER" 2>/dev/null
ok "3 of 3 exports reported; the other program's text is untouched"

check "once the other program has gone the next export works"
wait_for "the window to be active" activate
xdotool key Return
expect_clip_exactly "#FFFFFF" "after the other program went"
report_window && fail "an export that worked was reported"
close_by_wm
expect_exit 0 "$E2E_DEADLINE"
expect_clip_exactly "#FFFFFF" "after the exit"
ok "#FFFFFF placed and kept after the exit"

say "PASS"
