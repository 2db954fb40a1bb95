# Shared by closed_streams.sh and broken_pipe.sh (sourced after lib.sh): starting the program
# with the standard streams a launcher or a desktop file may hand it, and checking what its
# keeper inherits from it.

# launch_with SETUP ENV-ARGS...: starts huevane under `env ENV-ARGS` after running the shell
# code SETUP (redirections of the standard streams) in the process that becomes it.
launch_with() {
    local setup=$1
    shift
    APP_STATUS=
    APP_WIN=
    spawn bash -c "$setup"' && exec env "$@"' huevane-launcher "$@" "$HUEVANE"
    APP_PID=$!
}

# Waits until the window is mapped and active; fails at once if the program has ended.
wait_window() {
    mapped() {
        app_exited && fail "huevane exited during start-up with status $APP_STATUS"
        APP_WIN=$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | head -n 1)
        [[ -n "$APP_WIN" ]]
    }
    wait_for "huevane's window to be mapped" mapped
    wait_for "the window to be active" is_active
}

# fd_target PID FD: what that descriptor of that process is open on.
fd_target() { readlink "/proc/$1/fd/$2" 2>/dev/null; }

# expect_sound_keeper CODE [FOREIGN]: exactly one keeper serves CODE, and none of its standard
# streams is a socket (our display connection) or FOREIGN (a stream handed to us). Its SIGPIPE
# is its own business (ours ignores it, so that a server gone away ends it through xcb); what
# it inherits from us is checked on huevane by expect_sigpipe_caught.
expect_sound_keeper() {
    local code=$1 foreign=${2:-} keepers keeper fd target
    expect_clip_exactly "$code" "after the exit"
    mapfile -t keepers < <(keeper_pids)
    [[ ${#keepers[@]} -eq 1 ]] || fail "${#keepers[@]} keeper processes after the exit"
    keeper=${keepers[0]}
    for fd in 0 1 2; do
        target=$(fd_target "$keeper" "$fd")
        [[ "$target" != socket:* ]] || fail "the keeper's fd $fd is a socket: $target"
        [[ -z "$foreign" || "$target" != "$foreign" ]] || fail "the keeper's fd $fd is $foreign"
    done
    ok "keeper $keeper serves $code; its fds 0-2: $(for fd in 0 1 2; do
        fd_target "$keeper" $fd
    done | xargs)"
    kill "$keeper"
}

# expect_sigpipe_caught: the running huevane catches SIGPIPE rather than ignoring it, so a
# write to a dead pipe costs it nothing while every program it starts gets the default back.
expect_sigpipe_caught() {
    local ignored caught
    ignored=$(awk '/^SigIgn:/ { print $2 }' "/proc/$APP_PID/status")
    caught=$(awk '/^SigCgt:/ { print $2 }' "/proc/$APP_PID/status")
    (((16#$ignored >> 12) & 1)) && fail "huevane ignores SIGPIPE (SigIgn $ignored)"
    (((16#$caught >> 12) & 1)) || fail "huevane does not catch SIGPIPE (SigCgt $caught)"
    ok "SIGPIPE caught, not ignored"
}

# use_copy_without_keeper: from now on starts a copy of the binary with no keeper beside it, as
# an install that lost its keeper would be.
use_copy_without_keeper() {
    mkdir -p "$WORK/bare"
    cp "$HUEVANE" "$WORK/bare/huevane"
    HUEVANE=$WORK/bare/huevane
}

# copy_and_close: Enter copies the start code, Alt+F4 closes, and the program ends with status 0.
copy_and_close() {
    xdotool key Return
    expect_clip_exactly "#FFFFFF" "after Enter"
    close_by_wm
    expect_exit 0 "$E2E_DEADLINE"
}
