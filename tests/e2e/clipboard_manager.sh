#!/usr/bin/env bash
# With a clipboard manager running, the exported code goes to the manager when the window is
# closed: no keeper is started, and the program does not wait for one.
# Usage: clipboard_manager.sh HUEVANE CLIPMANAGER
source "$(dirname "$0")/lib.sh"
need_tools Xvfb openbox xdotool xclip xprop xwininfo import convert
[[ -n "${2:-}" && -x "${2:-}" ]] || skip "the test clipboard manager was not built (needs libxcb1-dev)"
manager_binary=$2
e2e_begin "${1:-}"
start_x

spawn "$manager_binary" >"$WORK/manager.log" 2>&1
manager_ready() { grep -qx ready "$WORK/manager.log"; }
wait_for "the clipboard manager to own CLIPBOARD_MANAGER" manager_ready

start_app
wait_client_pixel $PREVIEW_INSIDE "255 255 255" "the preview at start"

check "with a clipboard manager, the code outlives the window without a keeper"
click_client $(swatch_centre 7)
wait_client_pixel $PREVIEW_INSIDE "128 0 128" "after the Purple swatch, the preview"
click_client $CLIPBOARD_BUTTON
expect_clip_exactly "#800080" "after Purple and \"Clipboard\""
grep -q '^saved' "$WORK/manager.log" && fail "the manager was asked to save before the exit"

close_by_wm
closed_at=$SECONDS
# Without an answer from the manager Qt gives up only after five seconds; well before that
# means the manager's answer was taken.
expect_exit 0 "$E2E_DEADLINE"
took=$((SECONDS - closed_at))
grep -qx 'saved #800080' "$WORK/manager.log" ||
    fail "the manager did not save the code: $(xargs <"$WORK/manager.log")"
grep -q 'clipboard manager' "$WORK/app.err" &&
    fail "Qt gave up on the clipboard manager: $(cat "$WORK/app.err")"
mapfile -t keepers < <(keeper_pids)
[[ ${#keepers[@]} -eq 0 ]] || fail "a keeper runs although a manager saved the code: ${keepers[*]}"
expect_clip_exactly "#800080" "after the exit"
grep -qx 'served #800080' "$WORK/manager.log" ||
    fail "the text pasted after the exit did not come from the manager"
ok "exit status 0 after ~${took}s, the manager saved and serves #800080, no keeper"

say "PASS"
