#!/usr/bin/env bash
# The paths a user meets rarely: a start that fails after the form has made its windows (the
# test build fails a named step, HUEVANE_TEST_FAIL), a timer the system refuses, and closing the
# window from the taskbar. A failed start shows its report with none of the form's windows left
# behind it and ends with status 1; a refused timer is reported, and the window goes on working;
# the taskbar's close ends the program with status 0, also while a ramp runs or minimised.
# Usage: failures.sh BUILD_DIR FAULTS_EXE WINHELPER_EXE
source "$(dirname "$0")/lib.sh"
win_begin "$1"
FAULTS=$(realpath "${2:?the test build of huevane.exe}")
HELPER=${3:-$HELPER}
need_tools xdotool

check "a start that fails after its windows exist: report alone, then status 1"
for step in window control; do
    : >"$WORK/app.err"
    MARK=0 APP_STATUS='' APP_WIN=''
    HUEVANE_TEST_FAIL=$step WINEDEBUG=-all,+debugstr wine "$FAULTS" >"$WORK/app.out" \
        2>"$WORK/app.err" &
    APP_PID=$!
    adopt "$APP_PID"
    wait_trace report
    wait_for "the report's box" report_up
    grep -qx 'text ウィンドウを作成できません.' "$WORK/report" || fail "$step: $(grep '^text' "$WORK/report")"
    # Nothing of the form is left: no window of its class, none owning the box.
    grep -qx 'form none' "$WORK/report" && grep -qx 'owner none' "$WORK/report" ||
        fail "$step: the form's window outlived its failed start: $(grep -E '^(form|owner)' \
            "$WORK/report" | xargs)"
    dismiss_report
    wait_for "the failed start to end" app_exited
    [[ "$APP_STATUS" == 1 ]] || fail "$step: status $APP_STATUS, expected 1"
    ok "$step failed: the report alone on the screen, then status 1"
done

check "a timer the system refuses: reported, the press ends, the window works on"
HUEVANE="$FAULTS"
export HUEVANE_TEST_FAIL=timer
start_app
unset HUEVANE_TEST_FAIL
mark
press 284 114 1
wait_trace report
wait_for "the report's box" report_up
grep -qx 'text タイマーを取得できません.' "$WORK/report" || fail "$(grep '^text' "$WORK/report")"
grep -qx 'owner form' "$WORK/report" && grep -qx 'form disabled' "$WORK/report" ||
    fail "the main window still takes input"
release 1
dismiss_report
since_mark | grep -E '^(timer 1 on|refresh)' && fail "the ramp ran (above)"
mark
click 144 192 1
wait_trace "paint code #008000"
close_app
ok "reported; no ramp step; Shape4 then gave #008000; status 0"

check "closing from the taskbar while Dark is held, and while minimised: status 0"
HUEVANE="$BUILD/huevane.exe"
start_app
press 284 114 1
wait_trace "refresh #FAFAFA"
helper close || fail "cannot send the taskbar's close"
wait_for "huevane.exe to end" app_exited
release 1
[[ "$APP_STATUS" == 0 ]] || fail "closed during a ramp: status $APP_STATUS"
grep -q 'huevane: report' "$WORK/app.err" && fail "a report came up while closing"
start_app
xdotool windowminimize "$APP_WIN"
unmapped() { ! xwininfo -id "$APP_WIN" 2>/dev/null | grep -q IsViewable; }
wait_for "the window to be minimised" unmapped
helper close || fail "cannot send the taskbar's close"
wait_for "huevane.exe to end" app_exited
[[ "$APP_STATUS" == 0 ]] || fail "closed while minimised: status $APP_STATUS"
ok "status 0 both times, no report"
printf 'PASS\n'
