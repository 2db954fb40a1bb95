#!/usr/bin/env bash
# The clipboard managers Debian ships, each started as its desktop starts it (with a session
# D-Bus where it needs one), under Xvfb and openbox: the code copied survives the program's
# exit, and of three quick copies the last wins. The close time is printed, not judged.
# Usage: clipboard_managers.sh HUEVANE CLIPPROBE [MANAGER...]   (every row unless named)
source "$(dirname "$0")/lib.sh"
need_tools Xvfb openbox xdotool xclip xprop xwininfo import convert
[[ -n "${2:-}" && -x "${2:-}" ]] || skip "the test clipboard probe was not built (needs libxcb1-dev)"
probe=$2
only=("${@:3}")

# name | bus: whether it needs a session bus | ready: "manager" once it owns CLIPBOARD_MANAGER,
# "window" once it has a window, "process WORDS" once a process of it runs that command line
# | command, as its desktop's autostart entry runs it (clipit's entry runs a script that only
# says clipit is deprecated)
MANAGERS=$(
    cat <<'ROWS'
xfce4-clipman|bus|manager|xfce4-clipman
xfsettingsd|bus|manager|xfsettingsd
parcellite|none|window|parcellite
copyq|none|process copyq --clipboard-access monitorClipboard|copyq
clipit|none|window|clipit.real
diodon|bus|window|diodon
gpaste|bus|window|/usr/libexec/gpaste/gpaste-daemon
ROWS
)
# Rows that fail today because of how the program hands the code over, not because of the
# manager or this test; they are reported and counted apart until that is mended.
AWAITING_HANDOVER_FIX=${AWAITING_HANDOVER_FIX:-}

# One run of the program: copies (the swatches given, or Enter at start), closes it by the
# window manager and reads the clipboard back. Prints the close time and what it said.
copy_close_paste() {
    local label=$1 code=$2 swatch rgb
    shift 2
    start_app
    wait_client_pixel $PREVIEW_INSIDE "255 255 255" "$label: the preview at start"
    if (($# == 0)); then
        xdotool key Return
    fi
    # Three copies as fast as the window takes them: each waits only for the colour it copies.
    for swatch in "$@"; do
        read -r swatch rgb <<<"$swatch"
        click_client $(swatch_centre "$swatch")
        wait_client_pixel $PREVIEW_INSIDE "${rgb//,/ }" "$label: after swatch $swatch, the preview"
        click_client $CLIPBOARD_BUTTON
    done
    expect_clip_exactly "$code" "$label: before the close"
    close_and_time
    expect_clip_exactly "$code" "$label: after the exit"
    local said=none
    [[ -s "$WORK/app.err" ]] && said=$(tr '\n' ' ' <"$WORK/app.err")
    ok "$label: closed in ${CLOSING_MS} ms; $code pastes after the exit; stderr: $said"
    mapfile -t keepers < <(keeper_pids)
    say "  info: $label: ${#keepers[@]} keeper(s) of ours run"
    ((${#keepers[@]})) || return 0
    for pid in "${keepers[@]}"; do kill "$pid" 2>/dev/null; done
    # Whether the manager itself has the code, should our keeper go: what it would paste then.
    local deadline=$((SECONDS + 2)) after=nothing
    while ((SECONDS < deadline)); do
        x_clip_out && { after="'$(cat "$WORK/clip")'"; break; }
        sleep 0.1
    done
    say "  info: $label: once our keeper has gone the clipboard gives $after"
}

# A session bus that starts every service installed but the desktop portals. The portals are
# here for the tests of desktops that have one working (sway, GNOME Shell); on this bare X
# session they come up half (no backend for the desktop) and a manager that asks them at start
# (gpaste) stalls on the call for the bus's timeout, which is not what its desktop shows.
session_bus_without_portals() {
    local services=$WORK/services file
    mkdir -p "$services"
    for file in /usr/share/dbus-1/services/*.service; do
        [[ -e $file && $file != *[Pp]ortal* ]] && ln -s "$file" "$services/"
    done
    bus_config session "$WORK/bus" "$services"
}

# One row on its own X server and bus, in a subshell, so that a failure ends only the row.
run_row() {
    local name=$1 bus=$2 ready=$3 command=$4 manager
    need_tools "${command%% *}"
    e2e_begin "$HUEVANE_BINARY"
    start_x
    if [[ $bus == bus ]]; then
        need_tools dbus-daemon
        session_bus_without_portals >"$WORK/bus.conf"
        dbus-daemon --config-file="$WORK/bus.conf" --fork --nopidfile --print-pid=3 \
            3>"$WORK/bus.pid" >/dev/null ||
            fail "$name: the session bus did not start"
        adopt "$(head -n 1 "$WORK/bus.pid")"
        export DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/bus"
    else
        unset DBUS_SESSION_BUS_ADDRESS
    fi
    # A user who has run it once: no first-run question in the way.
    case $name in
    clipit)
        mkdir -p "$XDG_CONFIG_HOME/clipit"
        printf '[rc]\nsave_history=false\n' >"$XDG_CONFIG_HOME/clipit/clipitrc"
        ;;
    esac
    # shellcheck disable=SC2086 # the command's words
    spawn $command >"$WORK/manager.log" 2>&1
    manager=$!
    if [[ $ready == manager ]]; then
        owns_manager() { [[ "$("$probe" owner CLIPBOARD_MANAGER)" != 0x0 ]]; }
        wait_for "$name to own CLIPBOARD_MANAGER" owns_manager
    elif [[ $ready == process\ * ]]; then
        # shellcheck disable=SC2086 # the command line's words
        has_process() { [[ -n "$(display_processes ${ready#process })" ]]; }
        wait_for "$name to start ${ready#process }" has_process
    else
        has_window() {
            kill -0 "$manager" 2>/dev/null || fail "$name ended: $(tail -n 3 "$WORK/manager.log")"
            [[ -n "$(xdotool search --pid "$manager" 2>/dev/null | head -n 1)" ]]
        }
        wait_for "$name to open its windows" has_window
    fi
    say "  info: $name (pid $manager) runs; CLIPBOARD_MANAGER owner $("$probe" owner CLIPBOARD_MANAGER)"
    copy_close_paste "$name, Enter" "#FFFFFF"
    copy_close_paste "$name, three copies" "#0000FF" "3 128,0,0" "12 0,255,0" "14 0,0,255"
    kill -0 "$manager" 2>/dev/null || fail "$name ended: $(tail -n 3 "$WORK/manager.log")"
    [[ -s "$WORK/manager.log" ]] &&
        say "  info: $name said: $(head -c 300 "$WORK/manager.log" | tr '\n' ' ')"
    exit 0
}

HUEVANE_BINARY=${1:-}
[[ -n "$HUEVANE_BINARY" && -x "$HUEVANE_BINARY" ]] || fail "no huevane binary given"
passed=0 failed=() expected=() skipped=()
while IFS='|' read -r name bus ready command; do
    if ((${#only[@]})) && [[ ! " ${only[*]} " == *" $name "* ]]; then
        continue
    fi
    check "$name"
    (run_row "$name" "$bus" "$ready" "$command")
    status=$?
    if ((status == 0)); then
        passed=$((passed + 1))
    elif ((status == E2E_SKIP)); then
        skipped+=("$name")
    elif [[ " $AWAITING_HANDOVER_FIX " == *" $name "* ]]; then
        say "  expected failure: $name awaits the hand-over fix"
        expected+=("$name")
    else
        failed+=("$name")
    fi
done <<<"$MANAGERS"

say "managers: $passed passed; failed: ${failed[*]:-none}; expected failures: ${expected[*]:-none};" \
    "skipped: ${skipped[*]:-none}"
((${#failed[@]} == 0)) || { printf 'FAIL: %s\n' "${failed[*]}" >&2; exit 1; }
((passed + ${#expected[@]} > 0)) || skip "no clipboard manager is installed"
say "PASS"
