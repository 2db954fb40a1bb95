#!/usr/bin/env bash
# The colour core's tests, the very cases the Linux build runs natively, built for Windows and
# run under Wine.
# Usage: core.sh BUILD_DIR TST_COLOUR_EXE
source "$(dirname "$0")/lib.sh"
win_begin "$1"
exe=${2:?tst_colour.exe}

check "tst_colour.exe passes under Wine"
wine "$exe" >"$WORK/core.out" 2>"$WORK/core.err"
status=$?
tr -d '\r' <"$WORK/core.out" | grep -v '^PASS: ' | sed 's/^/    /'
last=$(tr -d '\r' <"$WORK/core.out" | tail -n 1)
[[ $status -eq 0 ]] || fail "tst_colour.exe ended with status $status"
[[ "$last" =~ ^[1-9][0-9]*\ passed,\ 0\ failed$ ]] || fail "closing line: '$last'"
ok "$last"
printf 'PASS\n'
