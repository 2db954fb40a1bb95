#!/usr/bin/env bash
# With a clipboard manager running, the exported code goes to the manager when the window is
# closed, and no keeper is started. A manager that refuses the code or never answers must cost
# neither the code nor time: the keeper takes over at once and closing stays quick.
# Usage: clipboard_manager.sh HUEVANE CLIPMANAGER
source "$(dirname "$0")/lib.sh"
need_tools Xvfb openbox xdotool xclip xprop xwininfo import convert
[[ -n "${2:-}" && -x "${2:-}" ]] || skip "the test clipboard manager was not built (needs libxcb1-dev)"
manager_binary=$2
e2e_begin "${1:-}"
start_x

# Closing takes Qt five seconds when it waits for a mute manager itself; ours must stay well
# under that, also on a loaded machine.
readonly CLOSING_LIMIT_MS=3000

# mode swatch "R G B" code: one run of the program against a manager in that mode.
run_with_manager() {
    local mode=$1 swatch=$2 rgb=$3 code=$4
    : >"$WORK/manager.log"
    spawn "$manager_binary" "$mode" >"$WORK/manager.log" 2>&1
    local manager=$!
    manager_ready() { grep -qx ready "$WORK/manager.log"; }
    wait_for "the clipboard manager ($mode) to own CLIPBOARD_MANAGER" manager_ready

    start_app
    wait_client_pixel $PREVIEW_INSIDE "255 255 255" "the preview at start"
    click_client $(swatch_centre "$swatch")
    wait_client_pixel $PREVIEW_INSIDE "$rgb" "after swatch $swatch, the preview"
    click_client $CLIPBOARD_BUTTON
    expect_clip_exactly "$code" "after swatch $swatch and \"Clipboard\""
    grep -q '^save' "$WORK/manager.log" && fail "the manager was asked to save before the exit"

    close_and_time
    ((CLOSING_MS < CLOSING_LIMIT_MS)) ||
        fail "closing with a manager that does '$mode' took ${CLOSING_MS} ms"
    grep -qiE 'clipboard manager|could not be kept' "$WORK/app.err" &&
        fail "huevane complained: $(cat "$WORK/app.err")"
    expect_clip_exactly "$code" "after the exit"
    mapfile -t keepers < <(keeper_pids)
    KEEPERS=${#keepers[@]}

    kill "$manager" 2>/dev/null
    wait "$manager" 2>/dev/null
    for pid in "${keepers[@]}"; do kill "$pid" 2>/dev/null; done
}

check "a working manager takes the code over; no keeper is started"
run_with_manager save 7 "128 0 128" "#800080"
grep -qx 'saved #800080' "$WORK/manager.log" ||
    fail "the manager did not save the code: $(xargs <"$WORK/manager.log")"
grep -qx 'served #800080' "$WORK/manager.log" ||
    fail "the text pasted after the exit did not come from the manager"
((KEEPERS == 0)) || fail "a keeper runs although the manager saved the code"
ok "closed in ${CLOSING_MS} ms; the manager saved and serves #800080, no keeper"

check "a manager that refuses the code: the keeper serves it instead"
run_with_manager refuse 8 "0 128 128" "#008080"
grep -qx 'save refused' "$WORK/manager.log" || fail "the manager was never asked to save"
((KEEPERS == 1)) || fail "$KEEPERS keepers serve the code"
ok "closed in ${CLOSING_MS} ms; the keeper serves #008080"

check "a manager that never answers: closing stays quick and the keeper serves the code"
run_with_manager mute 6 "0 0 128" "#000080"
grep -qx 'save ignored' "$WORK/manager.log" || fail "the manager was never asked to save"
((KEEPERS == 1)) || fail "$KEEPERS keepers serve the code"
ok "closed in ${CLOSING_MS} ms; the keeper serves #000080"

say "PASS"
