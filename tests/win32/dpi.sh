#!/usr/bin/env bash
# The resolution rule on a 144-dpi screen: the layout's places and sizes, and the client area,
# grow by the ratio of the window font's text height at 144 dpi to its height at 96 dpi (about
# 1.5), every control by the same ratio; the outlines stay whole pixels. The screen resolution
# is the prefix's LogPixels, set for this script and put back at 96 when it ends.
# Usage: dpi.sh BUILD_DIR WINHELPER_EXE
source "$(dirname "$0")/lib.sh"
win_begin "$1"
HELPER=${2:-$HELPER}
need_tools xdotool xwininfo
qt_geometry=${HUEVANE_QT_GEOMETRY:-$BUILD/qt-geometry.txt}
[[ -s "$qt_geometry" ]] || fail "no Qt geometry in $qt_geometry (scripts/test-windows.sh makes it)"

set_dpi() {
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}
restore_dpi() {
    set_dpi 96
    win_cleanup
}
set_dpi 144 || fail "cannot set LogPixels"
trap restore_dpi EXIT

start_app

check "at 144 dpi the window and every control grow by one ratio"
helper geometry >"$WORK/geometry"
read -r _ width height < <(sed -n 2p "$WORK/geometry")
factor=$(awk -v w="$width" 'BEGIN { printf "%.4f", w / 458 }')
awk -v f="$factor" 'BEGIN { exit !(f >= 1.45 && f <= 1.6) }' ||
    fail "client ${width}x$height: ratio $factor"
[[ $height -ge $((240 * 145 / 100)) && $height -le $((240 * 160 / 100)) ]] ||
    fail "client height $height"
tail -n +4 "$WORK/geometry" | sort >"$WORK/win32-geometry"
grep -v '^client ' "$qt_geometry" | sort >"$WORK/qt-geometry"
# Edges are scaled (so that neighbours still meet); the ratio is known to four places, so an
# edge may land one pixel off. Labels fit their text and are left out of the sizes.
differences=$(join "$WORK/qt-geometry" "$WORK/win32-geometry" | awk -v f="$factor" '
    function near(a, b) { return a - b <= 1 && b - a <= 1 }
    { ok = near($6, $2 * f) && near($7, $3 * f)
      if ($1 !~ /^Label/) ok = ok && near($6 + $8, ($2 + $4) * f) && near($7 + $9, ($3 + $5) * f)
      if (!ok)
          print "  " $1 ": Qt " $2 "," $3 " " $4 "x" $5 ", Win32 " $6 "," $7 " " $8 "x" $9 }')
[[ -z "$differences" ]] || fail "not scaled by $factor:"$'\n'"$differences"
ok "client ${width}x$height, ratio $factor, $(wc -l <"$WORK/win32-geometry") controls scaled alike"

still_works $((120 * width / 458 + 30)) $((180 * height / 240 + 15))
printf 'PASS\n'
