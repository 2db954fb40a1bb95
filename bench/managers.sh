#!/usr/bin/env bash
# The close time with each real clipboard manager: from Alt+F4 to the program's exit, after a
# copy. Runs the end-to-end managers script on a release build and prints one table.
# Usage: bench/managers.sh [RUNS [MANAGER...]]     (3 runs of every manager unless told)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
runs=${1:-3}
build=${BENCH_BUILD_DIR:-$source_dir/build/bench}

cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHUEVANE_BUILD_TESTS=OFF -DHUEVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target huevane huevane-keeper bench_clipprobe >/dev/null

log=$(mktemp "${TMPDIR:-/tmp}/huevane-bench-managers.XXXXXX")
trap 'rm -f "$log"' EXIT
for ((run = 1; run <= runs; run++)); do
    bash "$source_dir/tests/e2e/clipboard_managers.sh" "$build/app/huevane" \
        "$build/bench/bench_clipprobe" "${@:2}" >>"$log" 2>&1 ||
        echo "bench: run $run of the managers script failed (see its output below)" >&2
done

# "  ok: NAME, Enter: closed in N ms; ..." and "  ok: NAME, three copies: closed in N ms; ..."
awk '
    /^  ok: .*closed in [0-9]+ ms/ {
        line = $0
        sub(/^  ok: /, "", line)
        name = line; sub(/,.*/, "", name)
        kind = (line ~ /, Enter:/) ? "enter" : "copies"
        ms = line; sub(/.*closed in /, "", ms); sub(/ ms.*/, "", ms)
        times[name, kind] = times[name, kind] " " ms
        if (!(name in seen)) { seen[name] = 1; order[++n] = name }
    }
    /^  info: .*keeper\(s\) of ours run/ {
        line = $0; sub(/^  info: /, "", line)
        name = line; sub(/,.*/, "", name)
        k = line; sub(/.*: /, "", k); sub(/ keeper.*/, "", k)
        keepers[name] = k
    }
    END {
        printf "%-16s %-24s %-24s %s\n", "manager", "close after Enter (ms)", \
            "close after 3 copies", "keepers"
        for (i = 1; i <= n; i++) {
            name = order[i]
            printf "%-16s %-24s %-24s %s\n", name, times[name, "enter"], \
                times[name, "copies"], keepers[name]
        }
    }' "$log"
grep -E '^(FAIL|managers:)' "$log" || true
