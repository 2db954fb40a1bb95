#!/usr/bin/env bash
# Started with standard input, output or error closed, as a launcher or a desktop file may do,
# the program starts, works and ends as usual. The closed descriptors are open on /dev/null
# before anything runs; else the display connection takes fd 2 and Qt's first warning (here
# provoked by a missing or wrongly permitted XDG_RUNTIME_DIR) is written into it. A start that
# works prints nothing, that warning included.
# Usage: closed_streams.sh HUEVANE
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/streams_lib.sh"
need_tools Xvfb openbox xdotool xclip xprop
e2e_begin "${1:-}"
start_x
mkdir -m 0755 "$WORK/open-runtime"

# expect_on_dev_null FDS...: those descriptors of the program are open on /dev/null.
expect_on_dev_null() {
    local fd
    for fd in "$@"; do
        [[ "$(fd_target "$APP_PID" "$fd")" == /dev/null ]] ||
            fail "fd $fd is open on '$(fd_target "$APP_PID" "$fd")', not /dev/null"
    done
}

check "stderr open, no XDG_RUNTIME_DIR: Qt's remark on it, held back during the start, is dropped"
runtime=$XDG_RUNTIME_DIR
unset XDG_RUNTIME_DIR
start_app
export XDG_RUNTIME_DIR=$runtime
kill -TERM "$APP_PID"
expect_exit 0 "$E2E_DEADLINE"
[[ ! -s "$WORK/app.err" ]] || fail "a start that worked printed: $(cat "$WORK/app.err")"
ok "nothing printed"

check "stderr closed, no XDG_RUNTIME_DIR: the window opens and SIGTERM ends it with status 0"
launch_with 'exec 2>&-' -u XDG_RUNTIME_DIR
wait_window
expect_on_dev_null 2
kill -TERM "$APP_PID"
expect_exit 0 "$E2E_DEADLINE"
ok "status 0"

check "all three closed, an open runtime directory: the code is copied and kept after Alt+F4"
launch_with 'exec 0<&- 1>&- 2>&-' XDG_RUNTIME_DIR="$WORK/open-runtime"
wait_window
expect_on_dev_null 0 1 2
copy_and_close
expect_sound_keeper "#FFFFFF"

check "stderr closed and no keeper installed: the message at exit does not hang it"
use_copy_without_keeper
launch_with 'exec 2>&-'
wait_window
copy_and_close
ok "status 0"

say "PASS"
