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
readonly EDGE_X=1300 PICTURE_Y=840
: >"$WORK/picture.log"
spawn "$peer" picture 1200 790 200 100 FF0000 0000FF >"$WORK/picture.log" 2>&1
picture_shown() { grep -qx shown "$WORK/picture.log"; }
wait_for "the picture window to be drawn" picture_shown
# The desktop: a solid colour on the root, where no window is.
readonly DESK_X=1500 DESK_Y=150
xsetroot -solid '#123456' || fail "xsetroot failed"

# The pointer grabbed by someone (the pick) or by no one.
grab_held() { "$peer" held; }
grab_free() {
    "$peer" held
    (($? == 1))
}

SCALE=1
# export_code WHAT: presses "Clipboard" and waits for the clipboard to hold the code the preview
# shows; sets CODE.
export_code() {
    local x y
    read -r x y <<<"$CLIPBOARD_BUTTON"
    pointer_to $((CLIENT_X + x * SCALE)) $((CLIENT_Y + y * SCALE))
    xdotool click 1
    clip_matches() { x_clip_out && [[ "$(cat "$WORK/clip")" == '#'?????? ]] && [[ "$(cat "$WORK/clip")" != "$BEFORE" ]]; }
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

    check "scale $SCALE: the magnifier beside the pointer, and never what is read"
    pointer_to $EDGE_X $PICTURE_Y
    begin_pick
    # Below and right of the pointer, 16 physical pixels away, 110x134 at any scale: the cell
    # left of the middle is the red pixel, the middle and the one right of it blue.
    shoot_magnifier() {
        shoot
        local left=$((EDGE_X + 16)) top=$((PICTURE_Y + 16))
        [[ "$(pixel $((left + 43)) $((top + 55)))" == "255 0 0" ]] &&
            [[ "$(pixel $((left + 55)) $((top + 55)))" == "0 0 255" ]] &&
            [[ "$(pixel $((left + 65)) $((top + 55)))" == "0 0 255" ]]
    }
    SHOT_W=$SCREEN_W wait_for "the magnifier to show the edge beside the pointer" shoot_magnifier
    if [[ -n "${E2E_SHOT_DIR:-}" ]]; then
        mkdir -p "$E2E_SHOT_DIR"
        convert -size "${SCREEN_W}x${SCREEN_H}" -depth 8 "rgb:$WORK/screen.rgb" \
            -crop 300x260+$((EDGE_X - 100))+$((PICTURE_Y - 80)) "$E2E_SHOT_DIR/magnifier-$SCALE.png"
    fi
    # Into the middle of where the magnifier stands, over the blue half, and a click at once:
    # what the magnifier draws there is red.
    pointer_to $((EDGE_X + 30)) $((PICTURE_Y + 40))
    xdotool click 1
    wait_for "the pick's grab to end after the click" grab_free
    expect_code "#0000FF" "under the magnifier"
    ok "the magnifier showed red | blue beside the pointer; the pixel under it read #0000FF"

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
# And Enter once more copies it: the pick left the focus on "Clipboard".
take_clipboard "before"
xdotool key Return
expect_clip_exactly "#0000FF" "Enter after the keys' pick"
ok "pointer at ($EDGE_X,$PICTURE_Y), #0000FF copied by Enter"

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

check "another client's grab: the pick fails with its message, and the colour stays"
: >"$WORK/grab.log"
spawn "$peer" grab >"$WORK/grab.log" 2>&1
grabber=$!
grabbed() { grep -qx grabbed "$WORK/grab.log"; }
wait_for "the other client's grab" grabbed
wait_for "the window to be active before Ctrl+P" activate
xdotool key ctrl+p
report=
report_up() {
    report=$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | grep -vx "$APP_WIN" | head -n 1)
    [[ -n "$report" ]] && xdotool windowactivate "$report" >/dev/null 2>&1 &&
        [[ "$(xdotool getactivewindow 2>/dev/null)" == "$report" ]]
}
wait_for "the failure report" report_up
kill "$grabber"
wait_for "the other client's grab to end" grab_free
# A triple click selects the report's whole text, which the primary selection then serves.
read -r box_x box_y < <(window_origin "$report")
xdotool mousemove $((box_x + 150 * SCALE)) $((box_y + 22 * SCALE)) click --repeat 3 --delay 80 1
readonly GRABBED="ほかのプログラムがマウスかキーボードを使用中のため、画面の色を取得できません"
says_grabbed() {
    timeout 10 xclip -o -selection primary >"$WORK/primary" 2>/dev/null &&
        grep -qF "$GRABBED" "$WORK/primary"
}
wait_for "the report to say another program holds the mouse" says_grabbed
wait_for "the report to be active" report_up
xdotool key Return
report_gone() { ! xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | grep -qvx "$APP_WIN"; }
wait_for "the report to close" report_gone
expect_code "#0000FF" "after the refused grab"
ok "report: $(cat "$WORK/primary"); still #0000FF"

check "the next pick works"
pick_at $DESK_X $DESK_Y
expect_code "#123456" "the pick after the refused grab"
ok "#123456"

expect_quiet "$WORK/app.err"
say "PASS"
