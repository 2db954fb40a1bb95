#!/usr/bin/env bash
# The Win32 window and the Qt window, pixel by pixel: screenshots of huevane.exe's client area
# at start and after a swatch press, against the Qt window drawn offscreen in the same system
# colours in the same two states (qtpicture). The toolkits' own controls (scroll bars, push
# buttons) and their text (labels, the code panel's text rows) are left out: each platform
# draws those itself, in its own rasteriser; every other pixel must be the same.
# Usage: pictures.sh BUILD_DIR WINHELPER_EXE QTPICTURE
source "$(dirname "$0")/lib.sh"
win_begin "$1"
HELPER=${2:-$HELPER}
QTPICTURE=${3:-}
need_tools xdotool xwininfo import convert
[[ -x "$QTPICTURE" ]] ||
    fail "no Qt picture maker at '$QTPICTURE' (scripts/test-windows.sh builds it in the Qt build)"
# Kept after the run, to be looked at.
PICTURES=$BUILD/pictures
mkdir -p "$PICTURES" || fail "cannot make $PICTURES"
rm -f "$PICTURES"/*.png

start_app
helper geometry >"$WORK/geometry"
helper syscolors >"$WORK/syscolors"
# box NAME: "x y width height" of a control in the client area.
box() { awk -v n="$1" '$1 == n { print $2, $3, $4, $5 }' "$WORK/geometry"; }
read -r px py pw ph < <(box Shape1)
read -r lx ly lw lh < <(box Shape17)
read -r sx sy sw sh < <(box Shape3)
[[ -n "$px" && -n "$lx" && -n "$sx" ]] || fail "no preview or swatch in: $(xargs <"$WORK/geometry")"
read -r fr fg fb < <(awk '$1 == 15 { print $2, $3, $4 }' "$WORK/syscolors")

grab() {
    import -silent -window root -depth 8 "rgb:$WORK/screen.rgb" || fail "cannot grab the screen"
}
pixel() {
    od -An -tu1 -j $((((CLIENT_Y + $2) * 1024 + CLIENT_X + $1) * 3)) -N3 "$WORK/screen.rgb" | xargs
}
# on_screen X Y R G B ...: a fresh screenshot has each of these pixels.
on_screen() {
    grab
    while (($# >= 5)); do
        [[ "$(pixel "$1" "$2")" == "$3 $4 $5" ]] || return 1
        shift 5
    done
}
# client FILE: the client area of the screenshot just taken, as PNG.
client() {
    convert -size 1024x768 -depth 8 "rgb:$WORK/screen.rgb" \
        -crop "458x240+$CLIENT_X+$CLIENT_Y" +repage "png:$1" || fail "cannot crop the screenshot"
}
check "the Win32 window at start"
started_painting() { [[ $(trace_count 'paint preview FFFFFF') -ge 1 && \
    $(trace_count 'paint code #FFFFFF') -ge 1 ]]; }
wait_for "the preview and the code panel to be painted" started_painting
# The form paints its shapes in one go, the last swatch last: once its fill, its outline and its
# corner are on the screen, with the preview's fill, so is every shape.
wait_for "the preview and the last swatch on the screen" on_screen \
    $((px + pw / 2)) $((py + ph / 2)) 255 255 255 \
    $((lx + lw / 2)) $((ly + lh / 2)) 255 255 255 \
    $((lx + 2)) "$ly" 0 0 0 "$lx" "$ly" "$fr" "$fg" "$fb"
cp "$WORK/syscolors" "$PICTURES/syscolors.txt"
client "$PICTURES/win32-start.png"
ok "client area taken"

check "the Win32 window after a press on Shape3"
mark
click $((sx + sw / 2)) $((sy + sh / 2))
wait_trace "paint preview 000080"
wait_trace "paint code #800000"
wait_for "the preview maroon on the screen" on_screen \
    $((px + pw / 2)) $((py + ph / 2)) 128 0 0
client "$PICTURES/win32-pressed.png"
ok "client area taken"

check "the Qt window in the same colours and states, pixel by pixel"
QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "$QTPICTURE" "$WORK/syscolors" Shape3 \
    "$PICTURES/win32-start.png" "$PICTURES/win32-pressed.png" "$PICTURES" \
    >"$WORK/compare" 2>&1
status=$?
sed 's/^/  /' "$WORK/compare"
((status == 0)) || fail "the two windows differ (pictures in $PICTURES)"
ok "every pixel compared is the same, at start and after the press"

close_app
printf 'PASS\n'
