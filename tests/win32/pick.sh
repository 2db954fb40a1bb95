#!/usr/bin/env bash
# The pick from the screen of huevane.exe under Wine. Wine 8's screen DC shows Wine's own
# windows only, so every pick aims at the program's own form: Ctrl+P covers the virtual screen,
# a click takes the swatch under the pointer (read back through "Clipboard" and xclip), Esc and
# a right click cancel and change nothing, the arrow keys walk pixel by pixel across a swatch's
# edge (background, outline, fill) and Enter or Space take; the magnifier beside the pointer
# shows the pixel under it enlarged and marked, with its code (a screenshot, kept as
# $HUEVANE_PICK_SHOT when set).
# Usage: pick.sh BUILD_DIR WINHELPER_EXE
source "$(dirname "$0")/lib.sh"
win_begin "$1"
HELPER=${2:-$HELPER}
need_tools xdotool xclip import

# pointer_at X Y: the pick has drawn its magnifier for the pointer at the screen's (X, Y).
pointer_at() { since_mark | grep -q "^pick at $1,$2 "; }
pick_opened() { since_mark | grep -q '^pick open '; }
open_pick() {
    mark
    key ctrl+p
    wait_for "the pick to open" pick_opened
}
# aim X Y: the pointer on the client area's (X, Y), once the pick has followed it there.
aim() {
    xdotool mousemove $((CLIENT_X + $1)) $((CLIENT_Y + $2))
    wait_for "the magnifier at $1,$2" pointer_at $((CLIENT_X + $1)) $((CLIENT_Y + $2))
}

start_app
helper geometry >"$WORK/geometry"
# Shape3 (maroon) and Shape5 (olive): left top width height in the client area.
read -r _ m_left m_top _ _ < <(grep '^Shape3 ' "$WORK/geometry")
read -r _ o_left o_top _ _ < <(grep '^Shape5 ' "$WORK/geometry")
face=$(helper syscolors | awk '$1 == 15 { printf "#%02X%02X%02X", $2, $3, $4 }')

check "Ctrl+P covers the whole virtual screen; a click takes the swatch under the pointer"
open_pick
since_mark | grep -qx 'pick open 0,0 1024x768' ||
    fail "the pick covers $(since_mark | sed -n 's/^pick open //p')"
aim $((o_left + 8)) $((o_top + 8))
click $((o_left + 8)) $((o_top + 8))
wait_trace "picked #808000"
[[ "$(painted_code)" == "#808000" ]] || fail "the panel shows $(painted_code)"
mark
click 392 146 1
wait_for "xclip to read #808000" x_clip "#808000"
ok "1024x768 at 0,0; olive taken, and copied as #808000"

check "Esc and a right click cancel: nothing changes"
for cancel in "key Escape" "click $((m_left + 8)) $((m_top + 8)) 3"; do
    open_pick
    aim $((m_left + 8)) $((m_top + 8))
    $cancel
    wait_trace "pick cancelled"
    since_mark | grep '^refresh' && fail "'$cancel' changed the colour (above)"
done
[[ "$(painted_code)" == "#808000" ]] || fail "the panel shows $(painted_code)"
ok "both cancelled with maroon under the pointer; still #808000"

check "the arrow keys walk across a swatch's edge one pixel at a time; Enter and Space take"
# From 12 pixels left of maroon's box: Shift+Right 10, then Right by 1s.
x0=$((m_left - 12)) y0=$((m_top + 8))
while IFS='|' read -r steps keys want; do
    open_pick
    aim "$x0" "$y0"
    mark
    # shellcheck disable=SC2086 # the words are the keys
    key $keys
    wait_for "the pointer $steps px right" pointer_at $((CLIENT_X + x0 + steps)) $((CLIENT_Y + y0))
    [[ "$want" == face ]] && want=$face
    wait_trace "picked $want"
done <<END
10|shift+Right Return|face
11|shift+Right Right space|face
12|shift+Right Right Right Return|#000000
13|shift+Right Right Right Right Return|#800000
END
ok "10 and 11 px: the form's $face; 12: the outline; 13: maroon"

check "the magnifier: the pixels around the pointer enlarged, the middle one marked"
open_pick
aim $((m_left + 1)) $((m_top + 8)) # maroon just inside its outline on the left
read -r mag_x mag_y < <(since_mark | sed -n 's/^pick at .* magnifier \(.*\),\(.*\)$/\1 \2/p' |
    tail -n 1)
import -silent -window root "$WORK/pick.png" || fail "cannot grab the screen"
import -silent -window root -depth 8 "rgb:$WORK/screen.rgb" || fail "cannot grab the screen"
[[ -n "${HUEVANE_PICK_SHOT:-}" ]] && cp "$WORK/pick.png" "$HUEVANE_PICK_SHOT"
pixel() { od -An -tu1 -j $((($2 * 1024 + $1) * 3)) -N3 "$WORK/screen.rgb" | xargs; }
# Cells of 10 px, 11 a side: the middle one (5,5) and (6,5) are maroon, (4,5) the outline,
# (3,5) the form's face; the frame around the middle cell is black and white.
read -r fr fg fb < <(helper syscolors | awk '$1 == 15 { print $2, $3, $4 }')
cell() { pixel $((mag_x + $1 * 10 + 5)) $((mag_y + $2 * 10 + 5)); }
[[ "$(cell 5 5)" == "128 0 0" ]] || fail "the middle cell is $(cell 5 5)"
[[ "$(cell 6 5)" == "128 0 0" ]] || fail "the cell right of it is $(cell 6 5)"
[[ "$(cell 4 5)" == "0 0 0" ]] || fail "the outline's cell is $(cell 4 5)"
[[ "$(cell 3 5)" == "$fr $fg $fb" ]] || fail "cell (3,5) is $(cell 3 5)"
[[ "$(pixel $((mag_x + 50)) $((mag_y + 55)))" == "255 255 255" ]] || fail "no white ring"
[[ "$(pixel $((mag_x + 49)) $((mag_y + 55)))" == "0 0 0" ]] || fail "no black ring"
key Escape
wait_trace "pick cancelled"
ok "magnifier at $mag_x,$mag_y: maroon in the middle, ringed; outline and face beside it"

check "a second Ctrl+P during a pick is ignored; closing during a pick ends the program"
open_pick
mark
key ctrl+p
key Escape
wait_trace "pick cancelled"
since_mark | grep -q '^pick open' && fail "a second pick opened"
open_pick
helper close >/dev/null || fail "cannot close the window"
deadline=$((SECONDS + WIN_DEADLINE))
until app_exited; do
    ((SECONDS < deadline)) || fail "huevane.exe still runs ${WIN_DEADLINE}s after the close"
    sleep 0.05
done
[[ "$APP_STATUS" == 0 ]] || fail "huevane.exe ended with status $APP_STATUS"
ok "the second Ctrl+P was a pick key; closed with a pick open: status 0"
printf 'PASS\n'
