#!/usr/bin/env bash
# The window on an X screen of 192 dpi (Xft.dpi, as a desktop sets it): twice the size in device
# pixels, the preview's outline and the code panel's bevels twice as thick on every side, and
# no pixel of the panel left unpainted (black on X11).
# Usage: hidpi.sh HUEVANE
# The window keeps its place of (211,120) in logical pixels: the screen must hold it at 2x.
E2E_SCREEN_W=1600 E2E_SCREEN_H=1000
source "$(dirname "$0")/lib.sh"
need_tools Xvfb openbox xdotool xprop xwininfo import convert
e2e_begin "${1:-}"
start_x
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER $'Xft.dpi:\t192\n' ||
    fail "cannot set Xft.dpi on the root window"
start_app
pointer_to 5 5

check "the client area is 916x480 device pixels"
size=$(window_size "$APP_WIN")
[[ "$size" == 916x480 ]] || fail "the client area is $size"
ok "$size"

# run_lengths X Y DX DY COUNT: the colours met going from (X,Y) by (DX,DY), as "colour:length".
run_lengths() {
    local x=$1 y=$2 i colour last='' length=0 out=()
    for ((i = 0; i < $5; i++)); do
        colour=$(client_pixel $((x + i * $3)) $((y + i * $4)) | tr ' ' ,)
        if [[ "$colour" == "$last" ]]; then
            ((length++))
        else
            [[ -n "$last" ]] && out+=("$last:$length")
            last=$colour length=1
        fi
    done
    out+=("$last:$length")
    printf '%s\n' "${out[*]}"
}
# expect_rings WHAT "FROM ONE SIDE" "FROM THE OTHER" N: the first N runs of each have the same
# lengths, and each is 2 pixels.
expect_rings() {
    local what=$1 n=$4 a b i
    read -r -a a <<<"$2"
    read -r -a b <<<"$3"
    for ((i = 0; i < n; i++)); do
        [[ "${a[i]##*:}" == 2 && "${b[i]##*:}" == 2 ]] ||
            fail "$what: ${a[*]:0:n+1} against ${b[*]:0:n+1}"
    done
}

check "the preview's outline is 2 pixels on every side"
wait_client_pixel 200 176 "255 255 255" "the preview's inside"
expect_rings "the preview, left and right" "$(run_lengths 16 176 1 0 8)" \
    "$(run_lengths 385 176 -1 0 8)" 1
expect_rings "the preview, top and bottom" "$(run_lengths 200 16 0 1 8)" \
    "$(run_lengths 200 337 0 -1 8)" 1
[[ "$(client_pixel 16 176)" == "0 0 0" ]] || fail "the outline is not black"
ok "black, 2 pixels wide on all four sides"

check "the code panel's two bevels are 2 pixels on every side, and no pixel of it is black"
top=$(run_lengths 500 272 0 1 8)
bottom=$(run_lengths 500 313 0 -1 8)
left=$(run_lengths 480 292 1 0 8)
right=$(run_lengths 657 292 -1 0 8)
expect_rings "the panel, top and bottom" "$top" "$bottom" 2
expect_rings "the panel, left and right" "$left" "$right" 2
# The outer ring is light at the top and dark at the bottom, the inner ring the other way.
read -r -a t <<<"$top"
read -r -a b <<<"$bottom"
[[ "${t[0]%:*}" == "${b[1]%:*}" && "${t[1]%:*}" == "${b[0]%:*}" && "${t[0]%:*}" != "${t[1]%:*}" ]] ||
    fail "the bevels' colours: top ${t[*]:0:3}, bottom ${b[*]:0:3}"
# The text is black; the bevels and the field to either side of it never are.
for band in "178 4 480 272" "178 4 480 310" "4 42 480 272" "4 42 654 272" "20 34 484 276" \
    "20 34 634 276"; do
    read -r w h x y <<<"$band"
    count=$(count_colour "$w" "$h" "$x" "$y" "0 0 0")
    [[ "$count" == 0 ]] || fail "$count black pixels in the panel's part $band"
done
ok "top ${t[*]:0:3}, bottom ${b[*]:0:3}; no black pixel in the bevels or the field's ends"

close_by_wm
expect_exit 0 "$E2E_DEADLINE"
say "PASS"
