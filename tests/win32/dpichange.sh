#!/usr/bin/env bash
# A change of resolution while the program runs, as moving the window to a monitor of another
# scale brings it: WM_DPICHANGED, sent as the system sends it (from outside the window's thread,
# its rectangle in the program's memory), at 120, 144 and 192 dpi and back to 96 grows the
# window and every control by the resolution rule and puts the frame at the suggested rectangle's
# corner; back at 96 the window is as it started. A message without a rectangle, with an empty
# one, or with a resolution no screen has changes nothing, and the window goes on working.
# Usage: dpichange.sh BUILD_DIR WINHELPER_EXE
source "$(dirname "$0")/lib.sh"
win_begin "$1"
HELPER=${2:-$HELPER}
qt_geometry=${HUEVANE_QT_GEOMETRY:-$BUILD/qt-geometry.txt}
[[ -s "$qt_geometry" ]] || fail "no Qt geometry in $qt_geometry (scripts/test-windows.sh makes it)"
grep -v '^client ' "$qt_geometry" | sort >"$WORK/qt-geometry"

start_app
helper geometry >"$WORK/start"

# post DPI [LEFT TOP RIGHT BOTTOM]: the message, and the trace line that says how it was taken.
post() {
    mark
    helper dpichanged "$@" || fail "cannot send WM_DPICHANGED $*"
}

check "120, 144 and 192 dpi: the frame at the suggested corner, every control by one ratio"
for dpi in 120 144 192; do
    left=$((dpi / 2)) top=$((dpi / 4))
    post "$dpi" "$left" "$top" $((left + 700 * dpi / 96)) $((top + 400 * dpi / 96))
    wait_trace "dpi $dpi"
    helper geometry >"$WORK/geometry"
    grep -qx "outer $left $top" "$WORK/geometry" ||
        fail "at $dpi dpi: $(head -n 1 "$WORK/geometry")"
    read -r _ width height < <(sed -n 2p "$WORK/geometry")
    factor=$(awk -v w="$width" 'BEGIN { printf "%.4f", w / 458 }')
    # The ratio of the window font's text heights, within a font's rounding of dpi/96.
    awk -v f="$factor" -v d="$dpi" 'BEGIN { r = d / 96; exit !(f >= r * 0.9 && f <= r * 1.15) }' ||
        fail "at $dpi dpi the client is ${width}x$height: ratio $factor"
    awk -v f="$factor" -v h="$height" 'BEGIN { d = h - 240 * f; exit !(d <= 1 && d >= -1) }' ||
        fail "at $dpi dpi the client is ${width}x$height: not one ratio across and down"
    tail -n +4 "$WORK/geometry" | sort >"$WORK/win32-geometry"
    differences=$(join "$WORK/qt-geometry" "$WORK/win32-geometry" | awk -v f="$factor" '
        function near(a, b) { return a - b <= 1 && b - a <= 1 }
        { ok = near($6, $2 * f) && near($7, $3 * f)
          if ($1 !~ /^Label/)
              ok = ok && near($6 + $8, ($2 + $4) * f) && near($7 + $9, ($3 + $5) * f)
          if (!ok)
              print "  " $1 ": Qt " $2 "," $3 " " $4 "x" $5 ", Win32 " $6 "," $7 " " $8 "x" $9 }')
    [[ -z "$differences" ]] || fail "at $dpi dpi, not scaled by $factor:"$'\n'"$differences"
    ok "$dpi dpi: outer ($left,$top), client ${width}x$height, ratio $factor"
done

check "back to 96 dpi the window is as it started, at the suggested corner"
post 96 211 120 886 505
wait_trace "dpi 96"
helper geometry >"$WORK/geometry"
diff -u "$WORK/start" "$WORK/geometry" >"$WORK/diff" ||
    fail "not as it started (- start, + now):"$'\n'"$(tail -n +3 "$WORK/diff")"
ok "outer (211,120), client 458x240, every control where it started"

check "no rectangle, an empty one, or an absurd resolution changes nothing"
for message in "144" "144 300 300 300 300" "144 500 400 100 100" "0 10 10 700 400" \
    "144 10 10 700 40000" "6000 10 10 700 400" "96 144"; do
    # shellcheck disable=SC2086 # the words are the arguments
    post $message
    wait_trace "dpi change refused"
    helper geometry >"$WORK/geometry"
    cmp -s "$WORK/start" "$WORK/geometry" || fail "'$message' moved or scaled the window"
done
app_exited && fail "huevane.exe ended with status $APP_STATUS"
ok "seven unsound messages refused; the window unchanged"

still_works
printf 'PASS\n'
