#!/usr/bin/env bash
# The fixed frame under X11 window managers, a row each: the hints the window gives, the
# title-bar buttons drawn (a picture of the frame for a person to look at, in $E2E_SHOTS when
# set), and every way the manager forces another size on the window; after each the form stands
# whole and centred on its own background, and returns to its place and size once let go.
# Usage: frame_x11.sh HUEVANE
source "$(dirname "$0")/lib.sh"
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
    : >"$WORK/app.err"
    spawn "$HUEVANE" >"$WORK/app.out" 2>"$WORK/app.err"
    APP_PID=$!
    APP_STATUS=
    APP_WIN=
    managed() {
        app_exited && fail "huevane exited during start-up with status $APP_STATUS"
        APP_WIN=$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | head -n 1)
        [[ -n "$APP_WIN" ]] && xprop -id "$APP_WIN" WM_STATE 2>/dev/null | grep -q Normal
    }
    wait_for "the manager to take huevane's window" managed
    wait_for "the window to be active" activate
    frame_of "$APP_WIN"
}

# geometry: "X Y W H" of the client window on the screen.
geometry() {
    xwininfo -id "$APP_WIN" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
        /^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print x, y, w, h}'
}

# grab_form X Y: a checksum of the 458x240 at (X,Y) of the client window as it shows now.
grab_form() {
    local size
    size=$(window_size "$APP_WIN")
    import -silent -window "$APP_WIN" -depth 8 "rgb:$WORK/win.rgb" 2>"$WORK/import.log" ||
        fail "grabbing the window failed: $(cat "$WORK/import.log")"
    convert -size "$size" -depth 8 "rgb:$WORK/win.rgb" -crop "458x240+$1+$2" +repage -depth 8 \
        rgb:- | md5sum | cut -d' ' -f1
}

# win_pixel X Y: "R G B" of the client window in the last grab_form.
win_pixel() {
    local w
    w=$(window_size "$APP_WIN")
    od -An -tu1 -j $((($2 * ${w%x*} + $1) * 3)) -N3 "$WORK/win.rgb" | xargs
}

# Ends what the row started (server, managers, program): the next row gets a server of its own.
stop_row() {
    local i
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        kill "${E2E_PIDS[i]}" 2>/dev/null
        wait "${E2E_PIDS[i]}" 2>/dev/null
    done
    E2E_PIDS=()
    unset DISPLAY
}

force() {
    case $1 in
    fullscreen) wmctrl -i -r "$APP_WIN" -b add,fullscreen ;;
    unfullscreen) wmctrl -i -r "$APP_WIN" -b remove,fullscreen ;;
    configure) xdotool windowsize "$APP_WIN" 800 600 ;;
    i3-fullscreen) i3-msg -q "[id=$APP_WIN] fullscreen toggle" ;;
    i3-tile) i3-msg -q "[id=$APP_WIN] floating disable" ;;
    i3-float) i3-msg -q "[id=$APP_WIN] floating enable" ;;
    none) ;;
    esac
}

# settle: the manager has dealt with every request made before; a property change made after
# them comes back once it has (the X server keeps a client's requests in order, and so do
# managers with theirs).
settle() {
    local stamp=$RANDOM$RANDOM
    xprop -id "$APP_WIN" -f _HUEVANE_E2E_STAMP 8s -set _HUEVANE_E2E_STAMP "$stamp"
    stamped() { xprop -id "$APP_WIN" _HUEVANE_E2E_STAMP 2>/dev/null | grep -q "\"$stamp\""; }
    wait_for "the stamp to come back" stamped
}

# Waits until the window has kept one geometry across two looks 100 ms apart after a settle:
# managers answer a request with one or more configures.
stable_geometry() {
    local last= now
    settle
    steady() {
        now=$(geometry)
        [[ "$now" == "$last" ]] && return 0
        last=$now
        return 1
    }
    wait_for "the window's geometry to settle" steady
    printf '%s\n' "$now"
}

printf '| %-8s | %-38s | %-20s | %-10s |\n' manager "Motif hints / allowed actions" action geometry >"$WORK/table"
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

    home=$(stable_geometry)
    read -r _ _ w h <<<"$home"
    [[ "$w x $h" == "458 x 240" ]] || fail "$manager: the window starts at $home"
    reference=$(grab_form 0 0)
    background=$(win_pixel 0 0)
    printf '| %-8s | %-38s | %-20s | %-10s |\n' "$manager" "$motif" start "$home" >>"$WORK/table"
    for pair in $actions; do
        forcing=${pair%/*} releasing=${pair#*/}
        force "$forcing"
        got=$(stable_geometry)
        read -r _ _ w h <<<"$got"
        ((w >= 458 && h >= 240)) || fail "$manager, $forcing: the window became $got, smaller"
        dx=$(((w - 458) / 2)) dy=$(((h - 240) / 2))
        activate
        centred() { [[ "$(grab_form "$dx" "$dy")" == "$reference" ]]; }
        wait_for "$manager, $forcing: the form whole at ($dx,$dy) of a ${w}x${h} window" centred
        if ((dx > 0 || dy > 0)); then
            [[ "$(win_pixel 0 0)" == "$background" && "$(win_pixel $((w - 1)) $((h - 1)))" == "$background" ]] ||
                fail "$manager, $forcing: the corners are not the form's rgb($background)"
        fi
        ok "$forcing: $got, the form whole at ($dx,$dy)"
        printf '| %-8s | %-38s | %-20s | %-10s |\n' "$manager" "" "$forcing" "$got" >>"$WORK/table"
        [[ $releasing == none ]] && continue
        force "$releasing"
        back() { [[ "$(stable_geometry)" == "$home" ]]; }
        wait_for "$manager, $releasing: the window back at $home" back
        activate
        whole() { [[ "$(grab_form 0 0)" == "$reference" ]]; }
        wait_for "$manager, $releasing: the form whole at (0,0) again" whole
        ok "$releasing: back at $home, the form whole"
        printf '| %-8s | %-38s | %-20s | %-10s |\n' "$manager" "" "$releasing" "$home" >>"$WORK/table"
    done
    kill -TERM "$APP_PID"
    expect_exit 0 "$E2E_DEADLINE"
    stop_row
done
cat "$WORK/table"
say "PASS"
