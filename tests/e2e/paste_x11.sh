#!/usr/bin/env bash
# Ctrl+V on X11 (Xvfb with openbox), through the real binary and the real clipboard: each form a
# code may take, text that is no code, a 10 MB text and an owner that never answers. Each result
# is read back through the clipboard after a press of "Clipboard".
# Usage: paste_x11.sh HUEVANE PICKPEER
source "$(dirname "$0")/lib.sh"
need_tools Xvfb openbox xdotool xclip xprop xwininfo import convert
[[ -n "${2:-}" && -x "${2:-}" ]] || skip "the test's X peer was not built (needs libxcb1-dev)"
peer=$2
e2e_begin "${1:-}"
start_x
start_app
wait_client_pixel $PREVIEW_INSIDE "255 255 255" "the preview at start"

# paste: Ctrl+V in the window.
paste() {
    wait_for "the window to be active before Ctrl+V" activate
    xdotool key ctrl+v
}
# expect_export CODE WHAT: "Clipboard" copies CODE.
expect_export() {
    click_client $CLIPBOARD_BUTTON
    expect_clip_exactly "$1" "$2"
}
# offer_once TEXT: xclip owns the clipboard with TEXT and serves it to one request, ours; its
# end says it has answered.
offer_once() {
    printf '%s' "$1" | xclip -selection clipboard -i -l 1 >/dev/null 2>&1 &
    OFFER=$!
    adopt "$OFFER"
    owned_by_xclip() { [[ "$(display_processes xclip -selection clipboard -i -l 1)" ]]; }
    wait_for "xclip to take the clipboard" owned_by_xclip
}
answered() { ! kill -0 "$OFFER" 2>/dev/null; }

# Text (with printf's escapes), the preview's colour it gives, and its code: every form, each a
# change from the last.
accepted=(
    "#FF8000|255 128 0|#FF8000"
    "00ff7f|0 255 127|#00FF7F"
    "#F80|255 136 0|#FF8800"
    "a0c|170 0 204|#AA00CC"
    "rgb(12, 34, 56)|12 34 56|#0C2238"
    "RGB(200 100 0)|200 100 0|#C86400"
    "\\t teal \\n|0 128 128|#008080"
)
for row in "${accepted[@]}"; do
    IFS='|' read -r raw rgb code <<<"$row"
    printf -v text '%b' "$raw"
    check "Ctrl+V of $(printf '%q' "$text") takes $code"
    offer_once "$text"
    paste
    wait_for "xclip to have answered the paste" answered
    wait_client_pixel $PREVIEW_INSIDE "$rgb" "after pasting $(printf '%q' "$text")"
    expect_export "$code" "after pasting $text"
    ok "$code"
done

check "text that is no code changes nothing"
for text in "#FF800080" "#FF80" "rgb(1.5, 2, 3)" "rgb(256, 0, 0)" "navy blue" "#0000FF is blue"; do
    offer_once "$text"
    paste
    wait_for "xclip to have answered the paste of '$text'" answered
    expect_export "#008080" "after pasting '$text'"
done
ok "still #008080"

check "a 10 MB text changes nothing, and the window goes on"
head -c 10000000 /dev/zero | tr '\0' '7' >"$WORK/big.txt"
xclip -selection clipboard -i "$WORK/big.txt" >/dev/null 2>&1
offers_big() { x_clip_out TARGETS; }
wait_for "xclip to own the clipboard with the big text" offers_big
paste
click_client $(swatch_centre 3)
wait_client_pixel $PREVIEW_INSIDE "128 0 0" "the Maroon swatch after the big paste"
expect_export "#800000" "after the big paste"
ok "#800000"

check "an owner that never answers: nothing changes, and the window goes on"
: >"$WORK/mute.log"
spawn "$peer" mute >"$WORK/mute.log" 2>&1
mute_owns() { grep -qx owned "$WORK/mute.log"; }
wait_for "the mute owner to own the clipboard" mute_owns
paste
asked() { grep -qx "ignored a request" "$WORK/mute.log"; }
wait_for "the paste's request to reach the mute owner" asked
started=$EPOCHREALTIME
click_client $(swatch_centre 8)
wait_client_pixel $PREVIEW_INSIDE "0 128 128" "the Teal swatch while the owner is silent"
ms=$(ms_since "$started")
expect_export "#008080" "after the unanswered paste"
# The next paste is taken as usual.
offer_once "#C0C0C0"
paste
wait_client_pixel $PREVIEW_INSIDE "192 192 192" "the paste after the silent owner"
expect_export "#C0C0C0" "after the silent owner"
ok "the swatch showed ${ms} ms after its click, then #C0C0C0 was pasted"

expect_quiet "$WORK/app.err"
say "PASS"
