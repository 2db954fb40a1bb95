#!/usr/bin/env bash
# The test toolkit's own rules, through the real libraries: a missing tool skips, and under
# CI=true fails, in the end-to-end, the Wine and the stand-alone scripts alike; key sequences
# in the one dialect become the wtype and e2e_remotekeys words that press the same keys.
# Usage: harness_test.sh
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/harness.sh
source "$here/harness.sh"
set -u -o pipefail
WORK=$(mktemp -d "${TMPDIR:-/tmp}/huevane-harness.XXXXXX") || fail "cannot make a scratch directory"
trap 'rm -rf "$WORK"' EXIT

check "a missing tool: SKIP (77) without CI, FAIL (1) with CI=true, in every kind of script"
# library CI status line: one row a case.
while read -r library ci want line; do
    [[ $ci == - ]] && ci=
    status=0
    env -u CI ${ci:+CI=$ci} bash -c 'source "$1"; need_tools huevane-no-such-tool; echo ran on' \
        _ "$here/$library" >"$WORK/out" 2>&1 </dev/null || status=$?
    [[ $status == "$want" ]] ||
        fail "$library, CI=${ci:-unset}: status $status, not $want: $(cat "$WORK/out")"
    grep -q "^$line.*huevane-no-such-tool is not installed" "$WORK/out" ||
        fail "$library, CI=${ci:-unset}: no '$line' line: $(cat "$WORK/out")"
    ok "$library, CI=${ci:-unset}: status $status, '$line'"
done <<'ROWS'
harness.sh - 77 SKIP:
harness.sh true 1 FAIL: would skip, and CI=true:
e2e/lib.sh true 1 FAIL: would skip, and CI=true:
win32/lib.sh - 77 SKIP:
win32/lib.sh true 1 FAIL: would skip, and CI=true:
ROWS

check "key sequences: the same keys for xdotool, wtype and e2e_remotekeys"
# sequence | wtype | keysyms: one row a case.
while IFS='|' read -r sequence wtype keysyms; do
    read -r -a words <<<"$sequence"
    keys_wtype "${words[@]}"
    [[ "${WTYPE_ARGS[*]}" == "$wtype" ]] || fail "'$sequence' for wtype: '${WTYPE_ARGS[*]}'"
    keys_keysyms "${words[@]}"
    [[ "${KEYSYMS[*]}" == "$keysyms" ]] || fail "'$sequence' as keysyms: '${KEYSYMS[*]}'"
    ok "$sequence"
done <<'ROWS'
Tab Left shift+Tab Return|-k Tab -k Left -M shift -k Tab -m shift -k Return|0xff09 0xff51 0xffe1+0xff09 0xff0d
ctrl+p Escape space|-M ctrl -k p -m ctrl -k Escape -k space|0xffe3+0x70 0xff1b 0x20
ctrl+shift+v|-M ctrl -M shift -k v -m ctrl -m shift|0xffe3+0xffe1+0x76
ROWS
status=0
(keys_keysyms Tab NoSuchKey) >"$WORK/out" 2>&1 || status=$?
[[ $status == 1 ]] && grep -q "no keysym known for 'NoSuchKey'" "$WORK/out" ||
    fail "an unknown key name: status $status, $(cat "$WORK/out")"
ok "an unknown key name fails, naming it"
say PASS
