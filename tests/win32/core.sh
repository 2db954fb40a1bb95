#!/usr/bin/env bash
# Unit tests built for Windows and run under Wine: the core's (the very cases the Linux build
# runs natively) and the Win32 report's box. Each prints its failures and ends
# with "N passed, N failed".
# Usage: core.sh BUILD_DIR TEST_EXE...
source "$(dirname "$0")/lib.sh"
win_begin "$1"
shift

for exe in "$@"; do
    name=$(basename "$exe")
    check "$name passes under Wine"
    wine "$exe" >"$WORK/unit.out" 2>"$WORK/unit.err"
    status=$?
    tr -d '\r' <"$WORK/unit.out" | grep -v '^PASS: ' | sed 's/^/    /'
    last=$(tr -d '\r' <"$WORK/unit.out" | tail -n 1)
    [[ $status -eq 0 ]] || fail "$name ended with status $status"
    [[ "$last" =~ ^[1-9][0-9]*\ passed,\ 0\ failed$ ]] || fail "closing line: '$last'"
    ok "$last"
done
printf 'PASS\n'
