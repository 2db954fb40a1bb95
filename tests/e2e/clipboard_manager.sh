#!/usr/bin/env bash
# With a clipboard manager running, the exported code goes to the manager when the window is
# closed, and no keeper is started. A manager's "saved" is believed only when it fetched the
# code and then serves it; a manager that refuses, never answers or says saved without fetching
# must cost neither the code nor time: the keeper takes over. A manager that answers after the
# hand-over has stopped waiting finds the keeper serving, and takes over from it. One that says
# saved and then serves another text in place of the code, or lets the code go, loses it again:
# the keeper takes it back from the very manager it was handed to. What the manager serves once
# it has settled counts, also when it changes the text from the same window a moment after it
# said saved (MODE later:MS, MS milliseconds after). A manager that is slow to serve what it saved
# keeps it; one that acts on the request only after the program has stopped waiting for its
# answer, and then serves another text, loses it again.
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
    # shellcheck disable=SC2086 # later:MS is the mode and its argument
    spawn "$manager_binary" ${mode/:/ } >"$WORK/manager.log" 2>&1
    manager=$!
    manager_ready() { grep -qx ready "$WORK/manager.log"; }
    wait_for "the clipboard manager ($mode) to own CLIPBOARD_MANAGER" manager_ready

    start_app
    wait_client_pixel $PREVIEW_INSIDE "255 255 255" "the preview at start"
    click_client $(swatch_centre "$swatch")
    wait_client_pixel $PREVIEW_INSIDE "$rgb" "after swatch $swatch, the preview"
    click_client $CLIPBOARD_BUTTON
    expect_clip_exactly "$code" "after swatch $swatch and \"Clipboard\""
    grep -qE '^(save|said)' "$WORK/manager.log" &&
        fail "the manager was asked to save before the exit"

    close_and_time
    ((CLOSING_MS < CLOSING_LIMIT_MS)) ||
        fail "closing with a manager that does '$mode' took ${CLOSING_MS} ms"
    # Qt's own complaint that a manager did not answer means Qt asked again after our save.
    [[ -s "$WORK/app.err" ]] && fail "huevane printed: $(cat "$WORK/app.err")"
    expect_clip_exactly "$code" "after the exit"
    mapfile -t keepers < <(keeper_pids)
    KEEPERS=${#keepers[@]}
}

# The manager alone serves CODE: no keeper is left and a paste is the manager's. A manager that
# takes over from a keeper (late, or one that waits for the asking window to go) does so on its
# own time; this waits for that, not for a guess at how long it takes.
manager_alone_serves() {
    [[ -z "$(keeper_pids)" ]] && x_clip "$1" && grep -qx "served $1" "$WORK/manager.log"
}

stop_manager() {
    kill "$manager" 2>/dev/null
    wait "$manager" 2>/dev/null
    for pid in $(keeper_pids); do kill "$pid" 2>/dev/null; done
}

# mode swatch "R G B" code  who serves after the exit  what the manager's log must show
while read -r mode swatch r g b code server logged; do
    check "a manager that does '$mode': the $server serves $code after the exit"
    run_with_manager "$mode" "$swatch" "$r $g $b" "$code"
    if [[ $server == manager ]]; then
        wait_for "the manager alone to serve $code" manager_alone_serves "$code"
    else
        ((KEEPERS == 1)) || fail "$KEEPERS keepers serve the code"
        # Huevane goes without an input method; what it starts meets the environment as given.
        [[ -z ${QT_IM_MODULE+set} ]] &&
            tr '\0' '\n' <"/proc/${keepers[0]}/environ" | grep -q '^QT_IM_MODULE=' &&
            fail "the keeper inherited QT_IM_MODULE"
    fi
    # A tardy manager acts after the exit.
    manager_logged() { grep -qx "${logged//_/ }" "$WORK/manager.log"; }
    [[ $logged == - ]] || wait_for "the manager's log to show '${logged//_/ }'" manager_logged
    # Whoever serves it, the code pasted all along: after the exit and now.
    expect_clip_exactly "$code" "once the $server serves it"
    [[ -s "$WORK/app.err" ]] && fail "huevane printed: $(cat "$WORK/app.err")"
    stop_manager
    ok "closed in ${CLOSING_MS} ms; the $server serves $code"
done <<'ROWS'
save    7  128 0   128 #800080 manager saved_#800080
after   9  128 128 128 #808080 manager took_over
late    5  128 128 0   #808000 manager saved_#808000
refuse  8  0   128 128 #008080 keeper  save_refused
mute    6  0   0   128 #000080 keeper  save_ignored
liar    3  128 0   0   #800000 keeper  said_saved
swap    11 255 0   0   #FF0000 keeper  swapped
blank   13 255 255 0   #FFFF00 keeper  blanked
drop    15 255 0   255 #FF00FF keeper  dropped
later:100 12 0 255 0   #00FF00 keeper  changed
later:149 14 0 0   255 #0000FF keeper  changed
slow    10 192 192 192 #C0C0C0 manager saved_#C0C0C0
tardy   2  0   0   0   #000000 keeper  swapped
clipman 4  0   128 0   #008000 keeper  -
ROWS

check "xfce4-clipman, which never answers, is not asked"
grep -q '^save' "$WORK/manager.log" && fail "the manager was asked: $(xargs <"$WORK/manager.log")"
ok "not asked"

say "PASS"
