#!/usr/bin/env bash
# Builds huevane.exe with MinGW-w64 (the `windows` preset, warnings as errors) and runs the
# Windows tests under Wine on a private X server: the colour core's tests, what the executable
# carries, and huevane.exe end to end, in one fresh Wine prefix made for this run.
# The Qt window's geometry and pictures come from the Linux build (HUEVANE_QT_PRESET, default
# ci), which the Win32 window is compared with.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build windows
qt_preset=${HUEVANE_QT_PRESET:-ci}

started=$SECONDS
cmake --preset windows -DHUEVANE_WARNINGS_AS_ERRORS=ON \
    -DHUEVANE_QT_BINARY_DIR="$PWD/build/$qt_preset" >/dev/null
cmake --build --preset windows
size=$(stat -c %s build/windows/huevane.exe)
echo "windows build: $((SECONDS - started)) s, huevane.exe $size bytes"

cmake --preset "$qt_preset" >/dev/null
cmake --build --preset "$qt_preset" --target qtgeometry qtpicture
QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 "build/$qt_preset/tests/win32/qtgeometry" \
    >build/windows/qt-geometry.txt 2>/dev/null
# The same on a system that has DejaVu and no other font, for tests/win32/fonts.sh.
FONTCONFIG_FILE=$PWD/tests/win32/dejavu-only.conf QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 \
    "build/$qt_preset/tests/win32/qtgeometry" >build/windows/qt-geometry-dejavu.txt 2>/dev/null

source tests/win32/lib.sh
session=$(mktemp -d "${TMPDIR:-/tmp}/huevane-wine-session.XXXXXX")
export HUEVANE_WINE_SESSION=$session
cleanup() {
    local status=$?
    wine_session_stop
    exit "$status"
}
trap cleanup EXIT
wine_session_start "$session" build/windows/tests/win32/winhelper.exe
started=$SECONDS
ctest --preset windows
echo "windows tests under Wine: $((SECONDS - started)) s"
