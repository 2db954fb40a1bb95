#!/usr/bin/env bash
# Messages from another process that carry a pointer: posted and sent to the form and to
# controls with bad pointers (1, null, a kernel address, an address of the sender's own), each
# is refused by the system or by the program, and the program stays up and unchanged. Then a
# flood of posted accessibility requests, whose answers no reader takes: a reader still gets the
# program's tree afterwards.
# Usage: posted.sh BUILD_DIR WINHELPER_EXE
source "$(dirname "$0")/lib.sh"
# A session of its own: were posted requests ever answered again, the flood would fill the
# session's atom table, and every later test's reader would get the system's tree.
unset HUEVANE_WINE_SESSION
win_begin "$1"
HELPER=${2:-$HELPER}

start_app
helper geometry >"$WORK/start"
helper accessible >"$WORK/tree-start"

# name|message|wParam|window|what the window procedure says of a sent one ("-": nothing). The
# resolution is a sound one, so that only the pointer is wrong.
rows="WM_DPICHANGED|0x02E0|0x00900090|form|dpi change refused
WM_DPICHANGED|0x02E0|0x00900090|ScrollBar1|-
WM_GETMINMAXINFO|0x0024|0|form|-
WM_NCCREATE|0x0081|0|form|-
WM_NCCREATE|0x0081|0|Button1|-
SBM_GETSCROLLINFO|0x00EA|0|ScrollBar2|-"
pointers="1 0 0xFFFF800000001000 foreign"

alive() {
    [[ $(helper send form 0 0 0) == answered* ]] ||
        fail "huevane.exe does not answer after $1"
}

# try_post|try_send NAME MESSAGE WPARAM WINDOW REFUSAL POINTER: one message, refused.
try_post() {
    local name=$1 message=$2 wparam=$3 window=$4 pointer=$6 answer id
    id=$(printf '0x%04X' "$message")
    mark
    answer=$(helper post "$window" "$message" "$wparam" "$pointer")
    case $answer in
    posted)
        refused_or_ended() {
            app_exited && fail "huevane.exe ended (status $APP_STATUS): $name posted with $pointer"
            traced_since_mark "posted message $id refused"
        }
        wait_for "huevane to trace 'posted message $id refused'" refused_or_ended
        ;;
    "refused 1159") ;; # ERROR_MESSAGE_SYNC_ONLY: the system posts no pointer of this message
    *) fail "posting $name to $window: $answer" ;;
    esac
    alive "$name posted to $window with $pointer"
}
try_send() {
    local name=$1 message=$2 wparam=$3 window=$4 refusal=$5 pointer=$6 answer
    mark
    answer=$(wine "$HELPER" send "$window" "$message" "$wparam" "$pointer" 2>"$WORK/helper.err" |
        tr -d '\r')
    case $answer in
    answered*)
        if [[ $refusal != - ]]; then
            traced_since_mark "$refusal" ||
                fail "$name sent to $window with $pointer: no '$refusal' in the trace"
        fi
        ;;
    "no answer 998" | "no answer 203") ;; # the system would not carry it: a bad pointer
    *) fail "sending $name to $window: '$answer' $(head -c 300 "$WORK/helper.err")" ;;
    esac
    alive "$name sent to $window with $pointer"
}

check "bad pointers posted and sent: refused, and the program stays up"
count=0
while IFS='|' read -r name message wparam window refusal; do
    for pointer in $pointers; do
        try_post "$name" "$message" "$wparam" "$window" "$refusal" "$pointer"
        try_send "$name" "$message" "$wparam" "$window" "$refusal" "$pointer"
        count=$((count + 2))
    done
    ok "$name to $window: every post and send refused"
done <<<"$rows"
# A posted one is refused even when its rectangle is sound: only the system sends it.
try_post WM_DPICHANGED 0x02E0 0x00900090 form - planted:20,20,720,420
helper geometry >"$WORK/geometry"
diff -u "$WORK/start" "$WORK/geometry" >"$WORK/diff" ||
    fail "the window moved or changed (- start, + now):"$'\n'"$(tail -n +3 "$WORK/diff")"
ok "$((count + 1)) messages; the window where and as it was"

check "20,000 posted accessibility requests: a reader still reads the program's tree"
# Each answer that no reader takes would hold one of the desktop's 16,384 global atoms for as
# long as the desktop lives, and every program's accessible tree would go with the last.
read -r _ _ _ before _ < <(helper memory)
mark
helper post form 0x003D 0 0xFFFFFFFC 20000 >/dev/null || fail "cannot post the requests"
# Posted after them, so taken after them.
helper syscolorchange || fail "cannot post WM_SYSCOLORCHANGE"
wait_trace "colours changed"
refused=$(since_mark | grep -cxF "posted message 0x003D refused")
[[ $refused == 20000 ]] || fail "$refused of 20000 posted requests refused"
read -r _ _ _ after _ < <(helper memory)
helper accessible >"$WORK/tree"
diff -u "$WORK/tree-start" "$WORK/tree" >"$WORK/diff" ||
    fail "the tree a reader gets changed (- start, + now):"$'\n'"$(tail -n +3 "$WORK/diff")"
ok "20000 refused; the same tree; working set $((before / 1024)) KiB -> $((after / 1024)) KiB"

still_works
printf 'PASS\n'
