#!/usr/bin/env bash
# huevane.exe under Wine, driven as a user drives it: the frame and the layout (against the Qt
# window's geometry), the start state, the focus order and the arrow-key walk, the sliders'
# position rule by keys and by arrow and track clicks, every swatch with every mouse button, and
# the "Dark"/"Bright" ramp; then Alt+F4 and exit status 0.
# Usage: window.sh BUILD_DIR WINHELPER_EXE
source "$(dirname "$0")/lib.sh"
win_begin "$1"
HELPER=${2:-$HELPER}
need_tools xdotool xwininfo xprop import
qt_geometry=${HUEVANE_QT_GEOMETRY:-$BUILD/qt-geometry.txt}

start_app

check "the frame: outer corner (211,120), client 458x240, no sizing border, no maximise"
helper geometry >"$WORK/geometry"
grep -qx 'outer 211 120' "$WORK/geometry" || fail "$(head -n 1 "$WORK/geometry")"
grep -qx 'client 458 240' "$WORK/geometry" || fail "$(sed -n 2p "$WORK/geometry")"
grep -qx 'style minimize sysmenu' "$WORK/geometry" || fail "$(sed -n 3p "$WORK/geometry")"
[[ "$(xwininfo -id "$APP_WIN" | awk '/^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print w "x" h}')" \
    == 458x240 ]] || fail "the X window is not 458x240"
actions=$(xprop -id "$APP_WIN" _NET_WM_ALLOWED_ACTIONS)
[[ "$actions" != *MAXIMIZE* && "$actions" != *RESIZE* && "$actions" == *MINIMIZE* &&
    "$actions" == *CLOSE* ]] || fail "the window manager allows: $actions"
caption=$(xprop -id "$APP_WIN" WM_NAME)
[[ "$caption" == *'"Huevane"' ]] || fail "caption: $caption"
ok "outer (211,120), client 458x240, minimise and close only, caption Huevane"

check "every control stands where the Qt window has it"
[[ -s "$qt_geometry" ]] || fail "no Qt geometry in $qt_geometry (scripts/test-windows.sh makes it)"
same_geometry "$qt_geometry" "$WORK/geometry"
ok "$(wc -l <"$WORK/win32-geometry") controls, each at the same place and size"

check "start state: white preview in a black outline, #FFFFFF, focus on Clipboard, no handler ran"
[[ "$(focused)" == Button1 ]] || fail "focus on '$(focused)'"
[[ "$(painted_code)" == "#FFFFFF" ]] || fail "code panel painted '$(painted_code)'"
[[ $(trace_count 'refresh #FFFFFF') -eq 0 ]] || fail "a refresh ran while the window was built"
import -silent -window root -depth 8 "rgb:$WORK/screen.rgb" || fail "cannot grab the screen"
pixel() {
    od -An -tu1 -j $((((CLIENT_Y + $2) * 1024 + CLIENT_X + $1) * 3)) -N3 "$WORK/screen.rgb" | xargs
}
for p in "8 8 0 0 0" "192 168 0 0 0" "9 9 255 255 255" "191 167 255 255 255"; do
    read -r x y r g b <<<"$p"
    [[ "$(pixel "$x" "$y")" == "$r $g $b" ]] ||
        fail "pixel ($x,$y) is $(pixel "$x" "$y"), expected $r $g $b"
done
ok "outline black at (0,0) and (184,160) of the preview, white inside, focus on Button1"

check "Tab walks Clipboard, R, G, B, Bright, Dark; Shift+Tab goes back; arrows reach the panel"
# (Functions, not a process substitution: wait_for runs its command again, and a pipe read once
# stays empty.)
focus_changed() { since_mark | grep -q '^focus '; }
four_refreshes() { [[ $(since_mark | grep -c '^refresh') == 4 ]]; }
walk=()
defaults=("$(helper defaults | xargs)")
for _ in 1 2 3 4 5 6; do
    mark
    key Tab
    wait_for "a focus change" focus_changed
    walk+=("$(focused)")
    defaults+=("$(helper defaults | xargs)")
done
[[ "$(printf '%s,' "${defaults[@]}")" == "Button1,,,,Button3,Button2,Button1," ]] ||
    fail "default button along the walk: $(printf '%s,' "${defaults[@]}")"
[[ "${walk[*]}" == "ScrollBar1 ScrollBar2 ScrollBar3 Button3 Button2 Button1" ]] ||
    fail "Tab visited: ${walk[*]}"
mark
key shift+Tab
wait_trace "focus Button2"
mark
key Right
wait_trace "focus Panel1"
mark
key Right
wait_trace "focus Button1"
mark
key Left
wait_trace "focus Panel1"
mark
key Left
wait_trace "focus Button2"
ok "Tab: ${walk[*]}; only the focused button shown as default"
ok "Shift+Tab to Dark; Right: Panel1, Clipboard; Left: Panel1, Dark"

check "Shift, Ctrl or Alt with an arrow on Dark moves nothing"
mark
# The plain Right last is the event to wait on: a move by any key before it shows above it.
key shift+Right ctrl+Right alt+Left Right
wait_trace "focus Panel1"
got=$(since_mark | grep '^focus' | xargs)
[[ "$got" == "focus Panel1" ]] || fail "Shift+Right, Ctrl+Right, Alt+Left, Right gave: $got"
mark
key Left
wait_trace "focus Button2"
ok "only the plain Right moved the focus"

check "Space and Enter on a focused Dark change nothing"
mark
key space Return Tab
wait_trace "focus Button1"
since_mark | grep -E '^(refresh|timer|copied)' && fail "a key on Dark did something (above)"
ok "no timer, no refresh"

check "slider keys follow the position rule, one refresh per real change"
mark
key Tab
wait_trace "focus ScrollBar1"
key Right Left Home Left End
wait_trace "refresh #FFFFFF"
got=$(since_mark | grep '^refresh' | xargs)
[[ "$got" == "refresh #FEFFFF refresh #00FFFF refresh #FFFFFF" ]] ||
    fail "Right, Left, Home, Left, End gave: $got"
ok "Right at 255 and Left at 0 did nothing; Left, Home and End refreshed once each"

check "a wheel notch on the red slider is one line action"
mark
xdotool mousemove $((CLIENT_X + 330)) $((CLIENT_Y + 28)) click 4
wait_trace "refresh #FEFFFF"
xdotool click 5
wait_trace "refresh #FFFFFF"
[[ $(since_mark | grep -c '^refresh') -eq 2 ]] ||
    fail "two notches gave: $(since_mark | grep '^refresh' | xargs)"
ok "wheel up: #FEFFFF, wheel down: #FFFFFF"

check "arrow and track clicks on the green slider step by one"
# The green slider: 228..449 wide at top 48, 16 high; arrows at its ends, the thumb at 255.
mark
click 441 56
click 236 56
click 300 56
click 236 56
click 441 56
wait_trace "refresh #FFFEFF"
wait_for "the last click's refresh" four_refreshes
got=$(since_mark | grep '^refresh' | xargs)
[[ "$got" == "refresh #FFFEFF refresh #FFFDFF refresh #FFFCFF refresh #FFFDFF" ]] ||
    fail "right arrow at 255, left arrow, track, left arrow, right arrow gave: $got"
ok "the right arrow at 255 did nothing; arrows and the track moved by one"

check "each swatch, pressed with the left, right or middle button, gives its colour"
codes=(000000 800000 008000 808000 000080 800080 008080 808080
    C0C0C0 FF0000 00FF00 FFFF00 0000FF FF00FF 00FFFF FFFFFF)
for i in "${!codes[@]}"; do
    column=$((i % 8)) row=$((i / 8))
    x=$((8 + 56 * column)) y=$((180 + 28 * row))
    button=$((1 + i % 3))
    mark
    # The first swatch is pressed in its corner, outside the rounded outline.
    if ((i == 0)); then click "$x" "$y" "$button"; else click $((x + 24)) $((y + 12)) "$button"; fi
    wait_trace "paint code #${codes[i]}"
    painted=$(since_mark | sed -n 's/^paint code //p' | xargs)
    [[ "$painted" == "#${codes[i]}" ]] || fail "Shape$((i + 2)) painted: $painted"
done
ok "16 swatches; only each final code was painted"

check "Shape3 from white refreshes through yellow and red but paints only maroon"
mark
click 88 192
wait_trace "paint code #800000"
got=$(since_mark | grep -E '^(refresh|paint)' | xargs)
[[ "$got" == "refresh #FFFF00 refresh #FF0000 refresh #800000 paint "* ]] ||
    fail "Shape3 gave: $got"
since_mark | grep -E '^paint (code|preview)' | grep -vE '#800000|000080$' &&
    fail "an intermediate colour was painted (above)"
import -silent -window root -depth 8 "rgb:$WORK/screen.rgb" || fail "cannot grab the screen"
[[ "$(pixel 100 100)" == "128 0 0" ]] || fail "the preview shows $(pixel 100 100)"
ok "$got"

check "holding Dark steps every channel down at 50 ms a step and stops on release"
mark
click 424 220
wait_trace "paint code #FFFFFF"
mark
press 284 114 1
wait_trace "refresh #F5F5F5"
release 1
wait_trace "timer 1 off"
mark
key Tab
wait_trace "focus Button1"
since_mark | grep '^refresh' && fail "the ramp went on after the release (above)"
# Wine's timestamps (seconds) lead each trace line.
steps=$(awk -F: '/"huevane: timer 1 on/ { t0 = $1 } /"huevane: refresh #F5F5F5/ { t = $1 }
    END { printf "%d", (t - t0) * 1000 }' "$WORK/app.err")
((steps >= 10 * 45)) || fail "10 steps took $steps ms: faster than 50 ms a step"
ok "ten steps in $steps ms (at least 450), none after the release"

check "Bright with the right button ramps; at white it changes nothing"
mark
press 392 114 3
wait_trace "refresh #FFFFFF"
release 3
wait_trace "timer 2 off"
mark
press 392 114 2
wait_trace "timer 2 on"
sleep 0.3
release 2
wait_trace "timer 2 off"
since_mark | grep '^refresh' && fail "Bright at white refreshed (above)"
ok "right button ramped back to white; middle button at white ran no refresh"

check "a right press and release on Dark stop the ramp the left button holds"
mark
press 284 114 1
wait_trace "refresh #FEFEFE"
xdotool mousedown 3 mouseup 3
wait_trace "timer 1 off"
mark
release 1
key Tab
wait_trace "focus Button1"
since_mark | grep -E '^(refresh|timer)' && fail "the left release did more (above)"
ok "stopped by the right release; the left release changed nothing"

check "a key typed while Dark is held lets the ramp go on: no release that no user made"
mark
press 284 114 1
wait_trace "timer 1 on"
mark
key ctrl+v
ramp_on() {
    since_mark | grep -qx 'timer 1 off' && fail "the key let go of the held button: the ramp ended"
    since_mark | sed -n '/^paste asked$/,$p' | grep -q '^refresh'
}
wait_for "Ctrl+V to reach the window, and the ramp to step on after it" ramp_on
release 1
wait_trace "timer 1 off"
mark
key Tab
wait_trace "focus Button1"
ok "Ctrl+V reached the window with the button held, and the ramp stepped on until the release"

check "minimising and restoring keeps the colour, the code and the focus"
mark
key Tab Tab
wait_trace "focus ScrollBar2"
before=$(painted_code)
xdotool windowminimize "$APP_WIN"
unmapped() { ! xwininfo -id "$APP_WIN" 2>/dev/null | grep -q IsViewable; }
wait_for "the window to be minimised" unmapped
mark
xdotool windowactivate "$APP_WIN" >/dev/null 2>&1
wait_trace "focus ScrollBar2"
since_mark | grep -E '^(refresh|copied|timer)' && fail "restoring ran a handler (above)"
wait_trace "paint code $before"
ok "focus back on the green slider, the code still $before"

check "Alt+F4 ends the program with status 0"
close_app
ok "status 0"
printf 'PASS\n'
