#!/usr/bin/env bash
# Swatches answer every mouse button; holding "Dark" or "Bright" steps the grey while held and
# not after; Space on "Dark" is no hold at all.
# Usage: palette_ramp.sh HUEVANE
source "$(dirname "$0")/lib.sh"
need_tools Xvfb openbox xdotool xclip xprop xwininfo import convert
e2e_begin "${1:-}"
start_x
start_app
wait_client_pixel $PREVIEW_INSIDE "255 255 255" "the preview at start"

# Sets EXPORTED to the code a click on "Clipboard" exports now. The clipboard first holds a
# text of ours, so the wait ends on this export and not on an earlier one that happens to match.
export_code() {
    take_clipboard "e2e-sentinel-$RANDOM"
    click_client $CLIPBOARD_BUTTON
    exported() {
        x_clip_out && grep -qxE '#[0-9A-F]{6}' "$WORK/clip"
    }
    wait_for "\"Clipboard\" to export a code" exported
    EXPORTED=$(cat "$WORK/clip")
}

check "a swatch pressed with the left, middle or right button selects it"
for press in "3 1 128 0 0 #800000" "12 2 0 255 0 #00FF00" "14 3 0 0 255 #0000FF"; do
    read -r swatch button r g b code <<<"$press"
    click_client $(swatch_centre "$swatch") "$button"
    wait_client_pixel $PREVIEW_INSIDE "$r $g $b" "after button $button on Shape$swatch, the preview"
    export_code
    [[ "$EXPORTED" == "$code" ]] ||
        fail "after button $button on Shape$swatch the code is $EXPORTED, expected $code"
    ok "button $button on Shape$swatch: preview rgb($r,$g,$b), code $EXPORTED"
done

# hold_button X Y: the left button held down on a control until the preview has left the grey
# it showed, by several steps (how many a second is the machine's business, not this test's).
hold_button() {
    shoot
    local before
    before=$(preview_code)
    pointer_to $((CLIENT_X + $1)) $((CLIENT_Y + $2))
    xdotool mousedown 1
    stepped() {
        shoot
        grey_of "$before"
        local was=$GREY
        grey_of "$(preview_code)"
        ((GREY <= was - 4 || GREY >= was + 4))
    }
    wait_for "the preview to step on from $before while held" stepped
    xdotool mouseup 1
}

# grey_of CODE: sets GREY to the channel of a code whose three channels are equal; fails
# otherwise.
grey_of() {
    [[ "$1" =~ ^#([0-9A-F]{2})([0-9A-F]{2})([0-9A-F]{2})$ ]] || fail "'$1' is not a code"
    [[ ${BASH_REMATCH[1]} == "${BASH_REMATCH[2]}" && ${BASH_REMATCH[2]} == "${BASH_REMATCH[3]}" ]] ||
        fail "$1 is not a grey: its channels differ"
    GREY=$((0x${BASH_REMATCH[1]}))
}

# settled CODE: the preview shows CODE, and a second later, and a second after that, both the
# preview and the export still do.
settled() {
    local code=$1 round
    shows_code() {
        shoot
        [[ "$(preview_code)" == "$code" ]]
    }
    for round in 1 2; do
        wait_for "the preview to show $code, as the panel does" shows_code
        sleep 1 # the ramp must be over: look again after twenty of its steps
        shoot
        [[ "$(preview_code)" == "$code" ]] ||
            fail "the colour still changes after the release: $code, then $(preview_code)"
        export_code
        [[ "$EXPORTED" == "$code" ]] || fail "the code still changes after the release: $code, then $EXPORTED"
    done
}

check "holding \"Dark\" darkens white to a grey, which stays after the release"
click_client $(swatch_centre 17)
wait_client_pixel $PREVIEW_INSIDE "255 255 255" "after the White swatch, the preview"
hold_button $DARK_BUTTON
export_code
dark=$EXPORTED
grey_of "$dark"
level=$GREY
((level < 0xFF)) || fail "after holding \"Dark\" the code is $dark, expected a darker grey"
settled "$dark"
ok "white became $dark and stayed"

check "holding \"Bright\" brightens that grey, which stays after the release"
hold_button $BRIGHT_BUTTON
export_code
bright=$EXPORTED
grey_of "$bright"
((GREY > level)) || fail "after holding \"Bright\" the code is $bright, not brighter than $dark"
settled "$bright"
ok "$dark became $bright and stayed"

check "Space held on a focused \"Dark\" changes nothing"
click_client $(swatch_centre 17)
wait_client_pixel $PREVIEW_INSIDE "255 255 255" "after the White swatch, the preview"
# "Clipboard" has the focus since the last export; one step back in the tab order is "Dark".
shoot
dark_look=$(client_region 89 21 240 104)
clipboard_look=$(client_region 89 21 348 136)
xdotool key shift+Tab
focus_moved() {
    shoot
    [[ "$(client_region 89 21 240 104)" != "$dark_look" &&
        "$(client_region 89 21 348 136)" != "$clipboard_look" ]]
}
wait_for "the focus to move from \"Clipboard\" to \"Dark\"" focus_moved
xdotool keydown space
sleep 1
xdotool keyup space
export_code
[[ "$EXPORTED" == "#FFFFFF" ]] || fail "after Space on \"Dark\" the code is $EXPORTED"
shoot
[[ "$(preview_code)" == "#FFFFFF" ]] || fail "after Space on \"Dark\" the preview shows $(preview_code)"
ok "still #FFFFFF"

close_by_wm
expect_exit 0 "$E2E_DEADLINE"
say "PASS"
