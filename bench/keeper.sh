#!/usr/bin/env bash
# The keeper under a flood of requests: its resident memory before, during and after CLIENTS
# programs each ask it COUNT times at once for the text, and how long a paste takes meanwhile.
# Usage: bench/keeper.sh [CLIENTS [COUNT]]          (8 and 1000000 unless given)
#        BENCH_KEEPER=/path/to/huevane-keeper bench/keeper.sh    another keeper, e.g. an older one
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
clients=${1:-8}
count=${2:-1000000}
build=${BENCH_BUILD_DIR:-$source_dir/build/bench}
# shellcheck source=tests/harness.sh
source "$source_dir/tests/harness.sh"
HARNESS_TAG=bench HARNESS_DEPS="build bench"
# shellcheck source=tests/xsession.sh
source "$source_dir/tests/xsession.sh"

need_tools Xvfb xprop cmake ninja
cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHUEVANE_BUILD_TESTS=OFF -DHUEVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target huevane-keeper bench_clipprobe >/dev/null
keeper=${BENCH_KEEPER:-$build/app/huevane-keeper}
probe=$build/bench/bench_clipprobe

work=$(mktemp -d "${TMPDIR:-/tmp}/huevane-bench.XXXXXX")
pids=()
keeper_pid=
cleanup() {
    local pid
    [[ -n "$keeper_pid" ]] && kill "$keeper_pid" 2>/dev/null
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

remember() {
    "$@" &
    pids+=("$!")
}
XSESSION_SPAWN=remember xsession_start --screen 640x480x24 "$work/x"
xvfb=$XSESSION_XVFB_PID

printf '#ABCDEF' | "$keeper" 0
# The keeper serves from a child of the process it started; it is the one client of the
# server that runs the keeper's program.
for dir in /proc/[0-9]*; do
    [[ "$(readlink "$dir/exe" 2>/dev/null)" == "$(readlink -f "$keeper")" ]] &&
        tr '\0' '\n' <"$dir/environ" 2>/dev/null | grep -qxF "DISPLAY=$DISPLAY" &&
        keeper_pid=${dir#/proc/}
done
[[ -n "$keeper_pid" ]] || fail "the keeper does not run"

rss() { awk '/^VmRSS/ { print $2 }' "/proc/$keeper_pid/status"; }
server_rss() { awk '/^VmRSS/ { print $2 }' "/proc/$xvfb/status"; }

before=$(rss)
server_before=$(server_rss)
started=$EPOCHREALTIME
floods=()
for ((i = 0; i < clients; i++)); do
    "$probe" flood "$count" >"$work/flood.$i" &
    floods+=("$!")
done
sleep 0.5
paste_during=$("$probe" paste 120000 || true)
peak=$(rss)
while :; do
    running=0
    for pid in "${floods[@]}"; do kill -0 "$pid" 2>/dev/null && running=1; done
    now=$(rss)
    ((now > peak)) && peak=$now
    ((running)) || break
    sleep 0.1
done
flood_ms=$(ms_since "$started")
# The requests sent last may still wait in the server: a paste after them shows the backlog.
paste_after=$("$probe" paste 120000 || true)
sleep 1
after=$(rss)
alive=$(kill -0 "$keeper_pid" 2>/dev/null && echo yes || echo no)

printf 'keeper %s\n' "$keeper"
printf 'flood: %d clients x %d requests, all sent after %d ms\n' "$clients" "$count" "$flood_ms"
printf 'keeper RSS: %d KiB before, %d KiB peak, %d KiB 1 s after the flood\n' \
    "$before" "$peak" "$after"
printf 'X server RSS: %d KiB before, %d KiB after\n' "$server_before" "$(server_rss)"
printf 'paste 0.5 s into the flood: %s\n' "$paste_during"
printf 'paste once the flood was sent: %s\n' "$paste_after"
printf 'keeper still serving: %s\n' "$alive"
