#!/usr/bin/env bash
# With standard error a pipe whose reader has gone, a write to it fails; that costs the message
# and nothing else: not the start, not the exit status, not the copied code.
# Usage: broken_pipe.sh HUEVANE
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/streams_lib.sh"
need_tools Xvfb openbox xdotool xclip xprop
e2e_begin "${1:-}"

# A pipe with a writer and no reader: open both ends through a FIFO, then drop the reader.
mkfifo "$WORK/fifo" || fail "cannot make a FIFO"
exec {both}<>"$WORK/fifo" {broken}>"$WORK/fifo" {both}<&-
rm -f "$WORK/fifo"
broken_pipe=$(fd_target $$ "$broken")

check "no display: the failed start ends with its own status, not by SIGPIPE"
timeout -k 5 "$E2E_DEADLINE" env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb \
    "$HUEVANE" 2>&"$broken"
status=$?
[[ $status -eq 1 ]] || fail "exited with status $status, expected 1"
ok "status 1"

start_x

check "a warning at start (no XDG_RUNTIME_DIR): the window opens, the code outlives Alt+F4"
launch_with "exec 2>&$broken" -u XDG_RUNTIME_DIR
wait_window
expect_sigpipe_caught
copy_and_close
expect_sound_keeper "#FFFFFF" "$broken_pipe"

check "no keeper installed: the message at exit does not end it by SIGPIPE"
use_copy_without_keeper
launch_with "exec 2>&$broken"
wait_window
copy_and_close
ok "status 0"

say "PASS"
