#!/usr/bin/env bash
# Runs the in-process clipboard test on a private X server of its own.
# Usage: clipboard_x11.sh HUEVANE TST_CLIPBOARD_X11
source "$(dirname "$0")/lib.sh"
need_tools Xvfb openbox xprop xwininfo xdotool
[[ -n "${2:-}" && -x "${2:-}" ]] || skip "tst_clipboard_x11 was not built (needs libxcb1-dev)"
qtest=$2
e2e_begin "${1:-}"
start_x

check "the export is checked against the X server"
timeout 60 "$qtest" || fail "tst_clipboard_x11 failed (status $?)"
ok "tst_clipboard_x11 passed"

say "PASS"
