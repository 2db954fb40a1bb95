# Shared by the fixed-frame scripts (sourced after lib.sh): the client window's geometry, its
# picture, and the check that the form stands whole and centred in whatever size it was given.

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
    stop_spawned
    unset DISPLAY
}

# net_state_has WORD: the window's _NET_WM_STATE names _NET_WM_STATE_WORD.
net_state_has() { xprop -id "$APP_WIN" _NET_WM_STATE 2>/dev/null | grep -q "_NET_WM_STATE_$1"; }

# move_after: a move asked of the manager after a request it may refuse. A
# manager deals with its clients' requests in order, so once the window has moved the request
# before has been dealt with, granted or not.
move_after() {
    local before
    before=$(geometry)
    xdotool windowmove "$APP_WIN" 100 100
    moved() { [[ "$(geometry)" != "$before" ]]; }
    wait_for "the manager to move the window" moved
}

# expect_centred WHAT REFERENCE BACKGROUND: the form's picture REFERENCE stands whole in the
# middle of the window as large as the manager made it (at its top-left corner in a window of
# the form's own size), with the form's background, rgb(BACKGROUND), in the corners around it.
# Sets CENTRED_AT to "DX,DY".
expect_centred() {
    local what=$1 reference=$2 background=$3 w h dx dy
    read -r _ _ w h < <(geometry)
    ((w >= 458 && h >= 240)) || fail "$what: the window became ${w}x${h}, smaller than the form"
    dx=$(((w - 458) / 2)) dy=$(((h - 240) / 2))
    centred() { [[ "$(grab_form "$dx" "$dy")" == "$reference" ]]; }
    wait_for "$what: the form whole at ($dx,$dy) of a ${w}x${h} window" centred
    if ((dx > 0 || dy > 0)); then
        [[ "$(win_pixel 0 0)" == "$background" &&
            "$(win_pixel $((w - 1)) $((h - 1)))" == "$background" ]] ||
            fail "$what: the corners around the form are not its rgb($background)"
        if [[ -n "${SHOTS:-}" ]]; then
            convert -size "${w}x${h}" -depth 8 "rgb:$WORK/win.rgb" "$SHOTS/${what// /-}.png"
        fi
    fi
    CENTRED_AT="$dx,$dy"
}
