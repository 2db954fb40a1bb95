#!/usr/bin/env bash
# On a screen smaller than the window (400x200), huevane.exe opens with its title bar inside the
# work area and its client area of the layout's size, so that moving the window reaches every
# control. Runs in a session of its own, on a screen of that size.
# Usage: smallscreen.sh BUILD_DIR WINHELPER_EXE
source "$(dirname "$0")/lib.sh"
unset HUEVANE_WINE_SESSION
export WIN_SCREEN=400x200x24
win_begin "$1"
HELPER=${2:-$HELPER}

start_app

check "the title bar lies inside the 400x200 work area; the client area is not cut"
helper workarea >"$WORK/placement"
read -r _ work_left work_top work_right work_bottom < <(grep '^work ' "$WORK/placement")
read -r _ left top right bottom < <(grep '^title ' "$WORK/placement")
((left >= work_left && left < work_right && top >= work_top && bottom <= work_bottom &&
    bottom > top)) ||
    fail "work area ($work_left,$work_top)-($work_right,$work_bottom)," \
        "title bar ($left,$top)-($right,$bottom)"
helper geometry | grep -qx 'client 458 240' || fail "client $(helper geometry | sed -n 2p)"
ok "title bar at ($left,$top)-($right,$bottom) in a work area of" \
    "($work_left,$work_top)-($work_right,$work_bottom), client 458x240"

check "the window still works: Home on the red slider, then Alt+F4"
mark
key Tab Home
wait_trace "refresh #00FFFF"
close_app
ok "#00FFFF; status 0"
printf 'PASS\n'
