#!/usr/bin/env bash
# The system's colours, in a high-contrast scheme set in the prefix's registry for this script
# (HKCU\Control Panel\Colors, put back when it ends): the form, the labels, the code panel and
# the buttons take them, the preview and the swatches keep their own. WM_SYSCOLORCHANGE, as the
# system sends it when the scheme changes, has the window painted again.
# Usage: colours.sh BUILD_DIR WINHELPER_EXE
source "$(dirname "$0")/lib.sh"
win_begin "$1"
HELPER=${2:-$HELPER}
need_tools xdotool import

# name=value: black faces, yellow window text, cyan button text, white and grey bevels.
scheme=("ButtonFace=0 0 0" "WindowText=255 255 0" "ButtonText=0 255 255"
    "ButtonHilight=255 255 255" "ButtonShadow=128 128 128")
# Wine keeps the session's scheme (its theme's, set at boot) in a volatile key that comes before
# the stored one, so the scheme goes into both, as a change of scheme would put it.
keys=('HKCU\Control Panel\Colors'
    'HKCU\Software\Wine\Temporary System Parameters\Control Panel\Colors')
: >"$WORK/saved-colours"
for key in "${keys[@]}"; do
    for entry in "${scheme[@]}"; do
        name=${entry%%=*}
        printf '%s|%s=%s\n' "$key" "$name" "$(wine reg query "$key" /v "$name" 2>/dev/null |
            tr -d '\r' | sed -n "s/^ *$name *REG_SZ *//p")" >>"$WORK/saved-colours"
    done
done
# set_colours KEY|NAME=VALUE...
set_colours() {
    local entry key
    for entry in "$@"; do
        key=${entry%%|*} entry=${entry#*|}
        wine reg add "$key" /v "${entry%%=*}" /t REG_SZ /d "${entry#*=}" /f >/dev/null 2>&1 ||
            return 1
    done
}
restore_colours() {
    local entries=()
    mapfile -t entries <"$WORK/saved-colours"
    set_colours "${entries[@]}"
    win_cleanup
}
# A high-contrast scheme turns the visual style off, as Windows does, so that the platform's
# controls are drawn in the scheme's colours too.
theme_key='HKCU\Software\Microsoft\Windows\CurrentVersion\ThemeManager'
printf '%s|ThemeActive=%s\n' "$theme_key" "$(wine reg query "$theme_key" /v ThemeActive \
    2>/dev/null | tr -d '\r' | sed -n 's/^ *ThemeActive *REG_SZ *//p')" >>"$WORK/saved-colours"
scheme_entries=("$theme_key|ThemeActive=0")
for key in "${keys[@]}"; do
    for entry in "${scheme[@]}"; do scheme_entries+=("$key|$entry"); done
done
set_colours "${scheme_entries[@]}" || fail "cannot set the colour scheme"
trap restore_colours EXIT

start_app

grab() {
    import -silent -window root -depth 8 "rgb:$WORK/screen.rgb" || fail "cannot grab the screen"
}
pixel() {
    od -An -tu1 -j $((((CLIENT_Y + $2) * 1024 + CLIENT_X + $1) * 3)) -N3 "$WORK/screen.rgb" | xargs
}
# has_colour X Y W H R G B: some pixel of the box has the colour (a glyph's stroke).
has_colour() {
    local x y
    for ((y = $2; y < $2 + $4; y++)); do
        for ((x = $1; x < $1 + $3; x++)); do
            [[ "$(pixel "$x" "$y")" == "$5 $6 $7" ]] && return 0
        done
    done
    return 1
}

check "form, labels, panel and buttons in the scheme's colours; preview and swatches their own"
grab
# what x y r g b
for p in "form 2 2 0 0 0" "form-between-swatches 60 190 0 0 0" "swatch-corner 8 180 0 0 0" \
    "panel-outer-bevel 240 136 255 255 255" "panel-inner-bevel 241 137 128 128 128" \
    "panel-field 243 139 0 0 0" "panel-bevel-bottom 250 156 128 128 128" \
    "button-face 244 108 0 0 0" "preview-outline 8 8 0 0 0" "preview 100 100 255 255 255" \
    "swatch-red 88 220 255 0 0" "swatch-white 424 220 255 255 255"; do
    read -r what x y r g b <<<"$p"
    [[ "$(pixel "$x" "$y")" == "$r $g $b" ]] ||
        fail "$what at ($x,$y) is $(pixel "$x" "$y"), expected $r $g $b"
done
has_colour 212 20 9 13 255 255 0 || fail "the label R has no stroke in the window text colour"
has_colour 250 139 70 15 255 255 0 || fail "the code has no stroke in the window text colour"
has_colour 250 106 70 17 0 255 255 || fail "Dark has no stroke in the button text colour"
ok "black faces, yellow label and code, cyan button text; white preview, red and white swatches"

check "WM_SYSCOLORCHANGE paints the window again"
mark
helper syscolorchange || fail "cannot post WM_SYSCOLORCHANGE"
wait_trace "paint code #FFFFFF"
wait_trace "paint preview FFFFFF"
ok "the code panel and the preview painted again"

close_app
printf 'PASS\n'
