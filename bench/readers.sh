#!/usr/bin/env bash
# What a screen reader's requests cost the server under Wine: one oleacc client asks huevane.exe
# and three plain windows (tests/win32/fairserver.cpp) for their accessible object N times, each
# released at once, and the table gives each server's working set before and after and the growth
# per request. Prints figures; never fails on one (bench/README.md).
# Usage: bench/readers.sh [N] [SERVER...]    (N 10000 unless given; servers huevane own standard
#                                             system unless given; needs scripts/test-windows.sh's
#                                             build)
set -u -o pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
requests=${1:-10000}
shift || true
servers=("$@")
((${#servers[@]})) || servers=(huevane own standard system)
# shellcheck source=tests/win32/lib.sh
source "$source_dir/tests/win32/lib.sh"
win_begin "$source_dir/build/windows"
FAIRSERVER=$BUILD/tests/win32/fairserver.exe
[[ -f "$FAIRSERVER" ]] || fail "no $FAIRSERVER (scripts/test-windows.sh builds it)"
# A request takes some milliseconds: the deadline of one run grows with the count.
WAIT_DEADLINE=$((60 + requests / 20))

# start_server NAME: huevane.exe, or the fair server of that mode; sets CLASS.
start_server() {
    if [[ $1 == huevane ]]; then
        start_app >/dev/null
        CLASS=HuevaneTForm1
        return
    fi
    start_held 8 server serving "fairserver $1 to serve" "$FAIRSERVER" "$1"
    CLASS=HuevaneFairServer
}

stop_server() {
    if [[ $1 == huevane ]]; then
        close_app
    else
        exec 8>&-
        local pid=${HARNESS_PIDS[-1]}
        gone() { ! kill -0 "$pid" 2>/dev/null; }
        wait_for "fairserver $1 to end" gone
    fi
}

working_set() { helper memory "$CLASS" | awk '{ print $4 }'; }

printf '%-10s %9s %12s %12s %10s %8s\n' server requests "before KiB" "after KiB" "B/request" "req/s"
for server in "${servers[@]}"; do
    start_server "$server"
    # The first requests load oleacc and start COM in the server: not what is measured.
    helper requests 200 "$CLASS" >/dev/null || fail "$server refused a request"
    before=$(working_set)
    started=$EPOCHREALTIME
    helper requests "$requests" "$CLASS" >/dev/null || fail "$server refused a request"
    ended=$EPOCHREALTIME
    after=$(working_set)
    [[ -n "$before" && -n "$after" ]] || fail "no memory figures for $server"
    awk -v s="$server" -v n="$requests" -v a="$before" -v b="$after" -v t0="$started" \
        -v t1="$ended" 'BEGIN { printf "%-10s %9d %12d %12d %10.1f %8.0f\n",
            s, n, a / 1024, b / 1024, (b - a) / n, n / (t1 - t0) }'
    stop_server "$server"
done
