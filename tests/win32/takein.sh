#!/usr/bin/env bash
# A colour code brought into huevane.exe under Wine: Ctrl+V with each accepted form on the X
# clipboard, and with refused text (alpha, wrong digit counts, fractions, words, a 10 MB text),
# which changes nothing; a CF_TEXT-only item; an owner that promised its text and never renders
# it, which costs the bound and leaves the window working; and text dropped on the window from
# another program's OLE drag.
# Usage: takein.sh BUILD_DIR WINHELPER_EXE
source "$(dirname "$0")/lib.sh"
win_begin "$1"
HELPER=${2:-$HELPER}
need_tools xdotool xclip

clipboard() { xclip -o -selection clipboard 2>/dev/null; }
# put TEXT: TEXT on the X clipboard, once Wine's side reads it back.
put() {
    printf '%s' "$1" | xclip -selection clipboard -i
    wine_reads() { [[ "$(helper text | sed -n 's/^size //p')" == $((${#1} + 1)) ]]; }
    wait_for "Wine to see the new clipboard text" wine_reads "$1"
}
traced() { trace_lines | grep -qxF "$1"; }

start_app
wait_for "the drop target to be set up" traced "drops on"

check "Ctrl+V takes each accepted form in, with the focus where it was"
key Tab # to the red slider: Ctrl+V works wherever the focus is, and moves it nowhere
wait_trace "focus ScrollBar1"
while IFS='|' read -r text code; do
    put "$text"
    mark
    key ctrl+v
    wait_trace "paste $code"
    [[ "$(painted_code)" == "$code" ]] || fail "'$text' painted $(painted_code), not $code"
done <<'END'
#FF8000|#FF8000
  00ff80 |#00FF80
#08f|#0088FF
a0B|#AA00BB
rgb(12, 34, 56)|#0C2238
RGB(255 0 128)|#FF0080
teal|#008080
END
[[ "$(focused)" == ScrollBar1 ]] || fail "the focus moved to $(focused)"
ok "7 forms taken in; the focus stayed on the red slider"

check "text that is no code changes nothing"
for text in '#FF800080' '#12345' 'FF80000' 'rgb(1.5, 2, 3)' 'rgb(256, 0, 0)' 'orange' 'a #FFF'; do
    put "$text"
    mark
    key ctrl+v
    wait_trace "paste refused"
    since_mark | grep -E '^(refresh|paint)' && fail "'$text' changed the window (above)"
done
ok "7 refused; still $(painted_code)"

check "a 10 MB text is refused at once"
head -c 10000000 /dev/zero | tr '\0' '7' | xclip -selection clipboard -i
wine_has_it() { [[ "$(helper text | sed -n 's/^size //p')" == 10000001 ]]; }
wait_for "Wine to see the 10 MB text" wine_has_it
mark
started=$EPOCHREALTIME
key ctrl+v
wait_trace "paste refused"
took=$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%d", (b - a) * 1000 }')
since_mark | grep -E '^(refresh|paint)' && fail "the 10 MB text changed the window (above)"
ok "refused $took ms after the key (Wine's copy of the 10 MB block included)"

check "a CF_TEXT item alone is read too"
helper settext '#123456' || fail "the helper could not set CF_TEXT"
mark
key ctrl+v
wait_trace "paste #123456"
ok "#123456"

check "an owner that never renders: the paste gives up, and the window keeps working"
start_held 8 delay delayed "the helper to promise its text" "$HELPER" delay
mark
started=$EPOCHREALTIME
key ctrl+v
wait_trace "paste asked"
click 88 192 1 # Shape3, maroon, while the owner still keeps us waiting
wait_trace "paint code #800000"
wait_trace "paste timed out"
took=$(awk -v a="$started" -v b="$EPOCHREALTIME" 'BEGIN { printf "%d", (b - a) * 1000 }')
mark
key ctrl+v
wait_trace "paste busy"
exec 8>&- # the owner goes; the read it held up ends with nothing
wait_trace "paste late"
since_mark | grep -E '^(refresh|paint)' && fail "the late answer changed the window (above)"
put "#00FF00"
mark
key ctrl+v
wait_trace "paste #00FF00"
ok "gave up after $took ms; a swatch worked meanwhile; the next paste works"

check "text dropped from another program's OLE drag is taken in; text that is no code is not"
# drop TEXT: TEXT dragged from the helper's window to the middle of ours, and released there;
# marks the trace first. Sets RESULT to what the helper's drag returned.
drop() {
    start_held 7 drag ready "the helper's drag window" "$HELPER" drag "$1"
    mark
    xdotool mousemove 20 20 mousedown 1
    xdotool mousemove 60 60 mousemove $((CLIENT_X + 200)) $((CLIENT_Y + 60))
    xdotool mousemove $((CLIENT_X + 210)) $((CLIENT_Y + 64)) mouseup 1
    wait_for "the drag to end" grep -q '^result' "$WORK/drag.out"
    exec 7>&-
    rm -f "$WORK/drag"
    RESULT=$(tr -d '\r' <"$WORK/drag.out" | grep '^result')
}
drop navy
wait_trace "drop #000080"
[[ "$RESULT" == "result drop effect 1" ]] || fail "the drag ended with: $RESULT"
drop 'no colour'
wait_trace "drop refused"
[[ "$RESULT" == *" effect 0" ]] || fail "the refused drag ended with: $RESULT"
since_mark | grep '^refresh' && fail "the refused drop changed the colour (above)"
[[ "$(painted_code)" == "#000080" ]] || fail "the panel shows $(painted_code)"
ok "'navy' dropped as #000080, a copy for the source; 'no colour' refused, no effect"

close_app
printf 'PASS\n'
