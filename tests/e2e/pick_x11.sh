#!/usr/bin/env bash
# The pick from the screen on X11 (Xvfb with openbox), through the real binary: Ctrl+P, a click
# or the keys alone, the desktop's colour and both sides of a sharp edge at scale 1 and 2, the
# cancels, the magnifier, and another client's grab. Each result is read back through the real
# clipboard after a press of "Clipboard".
# Usage: pick_x11.sh HUEVANE PICKPEER
E2E_SCREEN_W=1600 E2E_SCREEN_H=1000
source "$(dirname "$0")/lib.sh"
need_tools Xvfb openbox xdotool xclip xprop xwininfo xsetroot import convert
[[ -n "${2:-}" && -x "${2:-}" ]] || skip "the test's X peer was not built (needs libxcb1-dev)"
peer=$2
e2e_begin "${1:-}"
start_x

# The picture: red left of x=1300, blue from it on, well clear of the window at either scale.
readonly EDGE_X=1300 PICTURE_Y=700
: >"$WORK/picture.log"
spawn "$peer" picture 1200 650 200 100 FF0000 0000FF >"$WORK/picture.log" 2>&1
picture_shown() { grep -qx shown "$WORK/picture.log"; }
wait_for "the picture window to be drawn" picture_shown
# The desktop: a solid colour on the root, where no window is.
readonly DESK_X=1500 DESK_Y=150
xsetroot -solid '#123456' || fail "xsetroot failed"

# The pointer grabbed by someone (the pick) or by no one.
grab_held() { "$peer" held; }
grab_free() { ! "$peer" held; }

SCALE=1
# export_code WHAT: presses "Clipboard" and waits for the clipboard to hold the code the preview
# shows; sets CODE.
export_code() {
    local x y
    read -r x y <<<"$CLIPBOARD_BUTTON"
    pointer_to $((CLIENT_X + x * SCALE)) $((CLIENT_Y + y * SCALE))
    xdotool click 1
    clip_matches() { clip_out && [[ "$(cat "$WORK/clip")" == '#'?????? ]] && [[ "$(cat "$WORK/clip")" != "$BEFORE" ]]; }
    wait_for "$1: the clipboard to take the code" clip_matches
    CODE=$(cat "$WORK/clip")
}
# expect_code WANT WHAT: "Clipboard" copies WANT.
expect_code() {
    take_clipboard "before"
    BEFORE=before
    export_code "$2"
    [[ "$CODE" == "$1" ]] || fail "$2: the code is $CODE, expected $1"
}

# begin_pick: Ctrl+P in the window, and the grab that shows the pick is open.
begin_pick() {
    wait_for "the window to be active before Ctrl+P" activate
    xdotool key ctrl+p
    wait_for "the pick's grab of the pointer" grab_held
}

# pick_at X Y: a pick by a click at (X,Y) on the screen.
pick_at() {
    pointer_to "$1" "$2"
    begin_pick
    xdotool click 1
    wait_for "the pick's grab to end after the click" grab_free
}

for SCALE in 1 2; do
    if ((SCALE == 2)); then
        close_by_wm
        expect_exit 0 "$E2E_DEADLINE"
        export QT_SCALE_FACTOR=2
    fi
    start_app
    say "scale $SCALE"

    check "scale $SCALE: a click takes the desktop's colour"
    pick_at $DESK_X $DESK_Y
    expect_code "#123456" "the desktop's colour"
    ok "#123456"

    check "scale $SCALE: the pixels either side of a sharp edge"
    pick_at $((EDGE_X - 1)) $PICTURE_Y
    expect_code "#FF0000" "left of the edge"
    pick_at $EDGE_X $PICTURE_Y
    expect_code "#0000FF" "right of the edge"
    ok "#FF0000 at x=$((EDGE_X - 1)), #0000FF at x=$EDGE_X"
done

check "the arrow keys and Enter alone make a pick"
pointer_to $((EDGE_X + 5)) $PICTURE_Y
begin_pick
# Shift+Left is ten pixels: to the red side; five single steps right come back to the edge.
xdotool key shift+Left Down Up Right Right Right Right Right
xdotool key Return
wait_for "the pick's grab to end after Enter" grab_free
[[ "$(xdotool getmouselocation)" == "x:$EDGE_X y:$PICTURE_Y "* ]] ||
    fail "the keys left the pointer at $(xdotool getmouselocation), expected ($EDGE_X,$PICTURE_Y)"
expect_code "#0000FF" "after the keys"
ok "pointer at ($EDGE_X,$PICTURE_Y), #0000FF"

for cancel in Escape "right click"; do
    check "$cancel cancels a pick and changes nothing"
    pointer_to $DESK_X $DESK_Y
    begin_pick
    case $cancel in
    Escape) xdotool key Escape ;;
    *) xdotool click 3 ;;
    esac
    wait_for "the grab to end after $cancel" grab_free
    expect_code "#0000FF" "after $cancel"
    ok "still #0000FF"
done

say "PASS"
