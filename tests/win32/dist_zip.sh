#!/usr/bin/env bash
# The zip a Windows user downloads: it holds exactly huevane.exe and LICENSE.txt, the licence is
# the project's, and the unpacked program starts under Wine, shows its window, and ends with
# status 0 when the window is closed.
# Usage: tests/win32/dist_zip.sh [PACKAGE_DIR]   (default build/windows/package)
source "$(dirname "$0")/dist_lib.sh"

listing=$(unzip -Z1 "$zip_file" | sort | tr '\n' ' ')
[[ $listing == "LICENSE.txt huevane.exe " ]] ||
    fail "the zip holds '$listing', not exactly huevane.exe and LICENSE.txt"
ok "the zip holds exactly huevane.exe and LICENSE.txt"

unpacked=$work/unpacked
mkdir "$unpacked"
unzip -q "$zip_file" -d "$unpacked"
[[ $(tr -d '\r' <"$unpacked/LICENSE.txt") == "$(cat "$dist_root/LICENSE")" ]] ||
    fail "LICENSE.txt is not the project's LICENSE"
grep -q $'\r$' "$unpacked/LICENSE.txt" || fail "LICENSE.txt has no Windows line ends"
ok "LICENSE.txt is the project's licence, with Windows line ends"

start_display
start_prefix
# A folder a user unpacks to; the program must not care where it is.
cd "$unpacked"
WINEDEBUG=$wine_debug wine "$unpacked/huevane.exe" >"$work/huevane.log" 2>&1 &
pid=$!
window=$(wait_window "$pid")
ok "the unpacked huevane.exe shows its 458x240 window"
close_window "$window" "$pid" "$work/huevane.log"
status=0
wait "$pid" || status=$?
[[ $status -eq 0 ]] || fail "huevane.exe ended with status $status after Alt+F4"
ok "closing the window ends huevane.exe with status 0"
