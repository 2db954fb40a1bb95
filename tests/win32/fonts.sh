#!/usr/bin/env bash
# A system with no Japanese font: a prefix of its own that sees only DejaVu. Through the core's
# substitute chain, the one the Qt build follows, the window and code panel take DejaVu Sans and
# DejaVu Sans Mono, and every control keeps the place and size the Qt window gives it on the
# same fonts: the labels beside their sliders at the height of one line.
# Usage: fonts.sh BUILD_DIR WINHELPER_EXE QT_GEOMETRY_ON_DEJAVU
here=$(cd "$(dirname "$0")" && pwd)
# Fonts are found when the prefix's server starts: a shared session cannot serve here.
unset HUEVANE_WINE_SESSION
export FONTCONFIG_FILE=$here/dejavu-only.conf
source "$here/lib.sh"
win_begin "$1"
HELPER=${2:-$HELPER}
qt_geometry=${3:-$BUILD/qt-geometry-dejavu.txt}
[[ -s "$qt_geometry" ]] || fail "no Qt geometry in $qt_geometry (scripts/test-windows.sh makes it)"

start_app

check "the layout's faces are stood in for by DejaVu"
faces=$(trace_lines | sed -n 's/^font .* -> //p' | xargs -d '\n')
[[ "$faces" == "DejaVu Sans DejaVu Sans Mono" ]] || fail "faces chosen: $faces"
ok "$faces"

check "every control stands where the Qt window has it on the same fonts"
helper geometry >"$WORK/geometry"
same_geometry "$qt_geometry" "$WORK/geometry"
ok "$(grep '^Label' "$WORK/win32-geometry" | xargs)"
printf 'PASS\n'
