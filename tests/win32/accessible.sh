#!/usr/bin/env bash
# What a screen reader reads of huevane.exe, through oleacc as one does: the form's client object
# and its 27 children in the layout's order, each with the Qt window's name (from ui/Unit1.ui),
# a role that says what it is, the sliders' positions as values, and each child's box where the
# control stands; then, after a swatch press, the code panel's name and value, the sliders'
# values and the description of "Clipboard" follow the new colour, also as the controls' own
# windows answer. A reader's actions: default actions, and slider values read as the program's
# other numbers are.
# Usage: accessible.sh BUILD_DIR WINHELPER_EXE
source "$(dirname "$0")/lib.sh"
win_begin "$1"
HELPER=${2:-$HELPER}

start_app

# control|role|name|value|description; the box is checked against the geometry below.
expected() {
    local code=$1 green=$2 blue=$3
    # The preview and the code panel name the keys that bring a colour in.
    local keys="Ctrl+V takes in a colour code from the clipboard;"
    keys+=" Ctrl+P picks a colour from the screen"
    cat <<END
form|client|Huevane|-|-
Shape1|graphic|Preview|-|$keys
Shape2|pushbutton|Black #000000|-|-
Shape3|pushbutton|Maroon #800000|-|-
Shape4|pushbutton|Green #008000|-|-
Shape5|pushbutton|Olive #808000|-|-
Shape6|pushbutton|Navy #000080|-|-
Shape7|pushbutton|Purple #800080|-|-
Shape8|pushbutton|Teal #008080|-|-
Shape9|pushbutton|Gray #808080|-|-
Shape10|pushbutton|Silver #C0C0C0|-|-
Shape11|pushbutton|Red #FF0000|-|-
Shape12|pushbutton|Lime #00FF00|-|-
Shape13|pushbutton|Yellow #FFFF00|-|-
Shape14|pushbutton|Blue #0000FF|-|-
Shape15|pushbutton|Fuchsia #FF00FF|-|-
Shape16|pushbutton|Aqua #00FFFF|-|-
Shape17|pushbutton|White #FFFFFF|-|-
Label1|statictext|R|-|-
Label2|statictext|G|-|-
Label3|statictext|B|-|-
ScrollBar1|scrollbar|Red|255|-
ScrollBar2|scrollbar|Green|$green|-
ScrollBar3|scrollbar|Blue|$blue|-
Button1|pushbutton|Clipboard|-|Copies $code to the clipboard
Button3|pushbutton|Bright|-|-
Button2|pushbutton|Dark|-|-
Panel1|statictext|$code|$code|$keys
window ScrollBar2|scrollbar|Green|$green|-
window Button1|pushbutton|Clipboard|-|Copies $code to the clipboard
window Panel1|statictext|$code|$code|$keys
END
}

# read_tree CODE GREEN BLUE: the tree as oleacc gives it, compared line by line.
read_tree() {
    helper accessible >"$WORK/tree"
    grep -qx 'children 27' "$WORK/tree" || fail "the form has $(grep '^children' "$WORK/tree" ||
        head -n 1 "$WORK/tree")"
    grep -v '^children ' "$WORK/tree" | cut -d'|' -f1-5 >"$WORK/texts"
    expected "$@" >"$WORK/expected"
    diff -u "$WORK/expected" "$WORK/texts" >"$WORK/diff" ||
        fail "the accessible tree differs (- expected, + read):"$'\n'"$(tail -n +3 "$WORK/diff")"
}

check "the form's accessible children: every control, named and with its role"
read_tree "#FFFFFF" 255 255
ok "27 children; sliders Red, Green, Blue at 255; swatches by colour; Preview; #FFFFFF"

check "each child's box is where the control stands"
helper geometry | tail -n +4 | sort >"$WORK/geometry"
grep -vE '^(form|window )' "$WORK/tree" | grep -v '^children ' |
    awk -F'|' '{ print $1 " " $6 }' | sort >"$WORK/boxes"
diff -u "$WORK/geometry" "$WORK/boxes" >"$WORK/diff" ||
    fail "boxes differ (- geometry, + accessible):"$'\n'"$(tail -n +3 "$WORK/diff")"
ok "$(wc -l <"$WORK/boxes") boxes agree with the windows' geometry"

check "after the red swatch the panel, the sliders and Clipboard's description follow"
mark
click 88 220
wait_trace "paint code #FF0000"
read_tree "#FF0000" 0 0
ok "Panel1 #FF0000, sliders 255/0/0, 'Copies #FF0000 to the clipboard', windows alike"

check "a reader's actions: a swatch's and Clipboard's default action, a slider's value"
# Child ids are layout rows + 1: Shape4 is 4, Button1 24, ScrollBar2 22, Panel1 27.
mark
helper act 4 >/dev/null || fail "Shape4's default action was refused"
wait_trace "paint code #008000"
helper act 24 >/dev/null || fail "Clipboard's default action was refused"
wait_trace "copied #008000"
helper act 22 200 >/dev/null || fail "the green slider refused 200"
wait_trace "paint code #00C800"
# A value reads as the program's other numbers do: white space around it, nothing else.
for row in " 17|#001100" "18 |#001200" $'\t 19\r\n|#001300'; do
    mark
    helper act 22 "${row%|*}" >/dev/null || fail "the green slider refused '${row%|*}'"
    wait_trace "refresh ${row#*|}"
done
mark
# "\0" is a NUL inside the value.
for refused in 256 -1 +5 1.5 1e2 0x10 x "1 9" '17\05' '17\0' "" " "; do
    helper act 22 "$refused" >/dev/null && fail "the green slider took '$refused'"
done
for refused in "27 #000000" "1 5"; do
    # shellcheck disable=SC2086 # the words are the arguments
    helper act $refused >/dev/null && fail "'$refused' was taken"
done
helper act 22 0 >/dev/null || fail "the green slider refused 0"
# The first refresh since the last value taken: none of the refused ones moved the slider.
wait_trace "refresh #000000"
[[ $(since_mark | grep -c '^refresh ') == 1 ]] || fail "a refused value refreshed the window"
ok "Shape4 gave #008000, Clipboard copied it; green 200, ' 17', '18 ', tab 19 CR LF and 0"
ok "followed; signs, fractions, a NUL inside, empty and other values refused"

check "the preview and the code panel show the keys in a tooltip too"
# The tip's text is the layout's, the same as the descriptions above; a helper in another
# process cannot read it back, so the program says whose tip it shows.
tip_gone() { ! helper tooltip >/dev/null; }
for spot in "Shape1 100 80" "Panel1 284 146"; do
    read -r name x y <<<"$spot"
    mark
    xdotool mousemove $((CLIENT_X + x)) $((CLIENT_Y + y))
    wait_trace "tooltip $name"
    helper tooltip >/dev/null || fail "no tooltip window on the screen for $name"
    xdotool mousemove $((CLIENT_X + 300)) $((CLIENT_Y + 8))
    wait_for "the tooltip to go" tip_gone
done
ok "Shape1's and Panel1's tips shown"

close_app
printf 'PASS\n'
