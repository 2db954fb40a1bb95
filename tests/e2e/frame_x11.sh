#!/usr/bin/env bash
# The fixed frame under X11 window managers, a row each: the hints the window gives, the
# title-bar buttons drawn (a picture of the frame for a person to look at, in $E2E_SHOTS when
# set), and every way the manager forces another size on the window; after each the form stands
# whole and centred on its own background, and returns to its place and size once let go.
# Usage: frame_x11.sh HUEVANE
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/frame_lib.sh"
need_tools Xvfb openbox xdotool xprop xwininfo import convert wmctrl
e2e_begin "${1:-}"

SHOTS=${E2E_SHOTS:-$WORK}
mkdir -p "$SHOTS"

# manager actions...: each action is "force/release", run one after the other.
rows=(
    "openbox fullscreen/unfullscreen configure/none"
    "xfwm4 fullscreen/unfullscreen configure/none"
    "i3 i3-fullscreen/i3-fullscreen i3-tile/i3-float configure/none"
)

# Replaces openbox with MANAGER on our display and waits until it manages the screen.
start_manager() {
    local manager=$1 wm_pid
    case $manager in
    openbox) return 0 ;;
    xfwm4)
        need_tools xfwm4
        spawn xfwm4 --replace --compositor=off >"$WORK/$manager.log" 2>&1
        ;;
    i3)
        need_tools i3 i3-msg
        printf 'font pango:monospace 8\nfocus_follows_mouse no\n' >"$WORK/i3.config"
        spawn i3 --replace -c "$WORK/i3.config" >"$WORK/$manager.log" 2>&1
        ;;
    esac
    wm_pid=$!
    named() {
        kill -0 "$wm_pid" 2>/dev/null || fail "$manager ended: $(tail -n 3 "$WORK/$manager.log")"
        local check name
        check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*$')
        [[ -n "$check" ]] || return 1
        name=$(xprop -id "$check" _NET_WM_NAME 2>/dev/null)
        [[ "${name,,}" == *"${manager,,}"* ]]
    }
    wait_for "$manager to manage $DISPLAY" named
}

# Starts the program and waits until the manager has taken its window and focused it.
start_managed_app() {
    launch_app
    managed() { xprop -id "$APP_WIN" WM_STATE 2>/dev/null | grep -q Normal; }
    wait_for "the manager to take huevane's window" managed
    wait_for "the window to be active" activate
    frame_of "$APP_WIN"
}

# force ACTION: asks for it and waits until the manager has dealt with it.
force() {
    case $1 in
    fullscreen)
        wmctrl -i -r "$APP_WIN" -b add,fullscreen
        wait_for "the manager to make the window fullscreen" net_state_has FULLSCREEN
        ;;
    unfullscreen)
        wmctrl -i -r "$APP_WIN" -b remove,fullscreen
        not_fullscreen() { ! net_state_has FULLSCREEN; }
        wait_for "the manager to end the fullscreen" not_fullscreen
        ;;
    configure)
        xdotool windowsize "$APP_WIN" 800 600
        move_after
        ;;
    # i3 answers a command once it has pushed its effect to the X server.
    i3-fullscreen) i3-msg -q "[id=$APP_WIN] fullscreen toggle" ;;
    i3-tile) i3-msg -q "[id=$APP_WIN] floating disable" ;;
    i3-float) i3-msg -q "[id=$APP_WIN] floating enable" ;;
    none) ;;
    esac
}

row_line() { printf '| %-8s | %-26s | %-14s | %-28s |\n' "$@" >>"$WORK/table"; }
: >"$WORK/table"
row_line manager "Motif hints" action "geometry (form at)"
for row in "${rows[@]}"; do
    read -r manager actions <<<"$row"
    check "$manager: hints, buttons and forced sizes"
    start_x
    start_manager "$manager"
    start_managed_app
    pointer_to 1 1

    motif=$(xprop -id "$APP_WIN" _MOTIF_WM_HINTS | sed 's/.*= //')
    [[ "$motif" == "0x3, 0x2c, 0x3a, 0x0, 0x0" ]] ||
        fail "$manager: _MOTIF_WM_HINTS are $motif, expected move, minimise and close only"
    allowed=$(xprop -id "$APP_WIN" _NET_WM_ALLOWED_ACTIONS | sed 's/.*= //; s/_NET_WM_ACTION_//g')
    [[ "$allowed" == *"not found"* ]] && allowed="(none set)"
    if grep -qE 'MAXIMIZE|RESIZE' <<<"$allowed"; then
        fail "$manager allows resizing or maximising: $allowed"
    fi
    ok "Motif $motif; allowed: $allowed"
    read -r fx fy < <(window_origin "$APP_FRAME")
    fsize=$(window_size "$APP_FRAME")
    import -silent -window root -crop "${fsize}+${fx}+${fy}" "$SHOTS/frame-$manager.png" ||
        fail "cannot take a picture of the frame"
    ok "the frame as $manager draws it: $SHOTS/frame-$manager.png"

    home=$(geometry)
    [[ "$home" == *" 458 240" ]] || fail "$manager: the window starts at $home"
    reference=$(grab_form 0 0)
    background=$(win_pixel 0 0)
    row_line "$manager" "$motif" start "$home"
    for pair in $actions; do
        forcing=${pair%/*} releasing=${pair#*/}
        force "$forcing"
        wait_for "the window to be active" activate
        expect_centred "$manager $forcing" "$reference" "$background"
        got=$(geometry)
        ok "$forcing: $got, the form whole at ($CENTRED_AT)"
        row_line "$manager" "" "$forcing" "$got ($CENTRED_AT)"
        [[ $releasing == none ]] && continue
        force "$releasing"
        back() { [[ "$(geometry)" == "$home" ]]; }
        wait_for "$manager, $releasing: the window back at $home" back
        wait_for "the window to be active" activate
        expect_centred "$manager $releasing" "$reference" "$background"
        ok "$releasing: back at $home, the form whole"
        row_line "$manager" "" "$releasing" "$home"
    done
    kill -TERM "$APP_PID"
    expect_exit 0 "$E2E_DEADLINE"
    stop_row
done
cat "$WORK/table"
say "PASS"
