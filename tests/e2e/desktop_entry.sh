#!/usr/bin/env bash
# The running window and its desktop entry belong together: a taskbar groups the window under
# the entry's name and icon only when WM_CLASS matches StartupWMClass, and it draws the window's
# own icon from _NET_WM_ICON. Run on the built binary by CTest and on the installed one by
# scripts/package.sh.
# Usage: desktop_entry.sh HUEVANE DESKTOP_FILE
source "$(dirname "$0")/lib.sh"
need_tools Xvfb openbox xdotool xprop xwininfo
desktop=${2:-}
[[ -f "$desktop" ]] || fail "no desktop entry given or not a file: '$desktop'"
e2e_begin "${1:-}"
start_x
start_app

entry() { sed -n "/^\[Desktop Entry\]/,/^\[/s/^$1=//p" "$desktop"; }

check "the title is the entry's Name and the client area 458x240"
name=$(xdotool getwindowname "$APP_WIN")
[[ "$name" == "$(entry Name)" ]] || fail "the title is '$name', the entry's Name '$(entry Name)'"
size=$(window_size "$APP_WIN")
[[ "$size" == 458x240 ]] || fail "the client area is $size"
ok "'$name', $size"

check "WM_CLASS matches StartupWMClass"
# WM_CLASS(STRING) = "instance", "class"; docks match StartupWMClass against the class.
wm_class=$(xprop -id "$APP_WIN" WM_CLASS)
class=$(sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p' <<<"$wm_class")
[[ -n "$class" ]] || fail "no WM_CLASS: $wm_class"
[[ "$class" == "$(entry StartupWMClass)" ]] ||
    fail "$wm_class, but StartupWMClass=$(entry StartupWMClass)"
ok "$wm_class"

check "the window carries the icon at 32x32 and 16x16"
icon=$(xprop -id "$APP_WIN" _NET_WM_ICON)
grep -q 'Icon (32 x 32)' <<<"$icon" && grep -q 'Icon (16 x 16)' <<<"$icon" ||
    fail "_NET_WM_ICON holds: $(grep 'Icon (' <<<"$icon" | tr -d '\t' | tr '\n' ' ')"
ok "_NET_WM_ICON holds both sizes"

close_by_wm
expect_exit 0 "$E2E_DEADLINE"
ok "closed with status 0"
say "PASS"
