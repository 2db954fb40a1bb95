#!/usr/bin/env bash
# Builds the program and the benchmarks, runs them and prints the table (bench/README.md).
# Usage: bench/run.sh [RUNS]        (RUNS measured runs after one warm-up, 7 unless given)
#        BENCH_ONLY=shutdown bench/run.sh   reruns only the shutdown rows
#        BENCH_ONLY=start bench/run.sh      only the start-up rows and their instruction counts
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
runs=${1:-7}
only=${BENCH_ONLY:-all}
build=${BENCH_BUILD_DIR:-$source_dir/build/bench}
# shellcheck source=tests/harness.sh
source "$source_dir/tests/harness.sh"
HARNESS_TAG=bench HARNESS_DEPS="build bench"
# shellcheck source=tests/xsession.sh
source "$source_dir/tests/xsession.sh"
# shellcheck source=tests/kwinsession.sh
source "$source_dir/tests/kwinsession.sh"

need_tools Xvfb openbox xprop valgrind python3 cmake ninja dbus-run-session

cmake -S "$source_dir" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHUEVANE_BUILD_TESTS=OFF -DHUEVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target huevane bench_probe bench_floor bench_refresh bench_clipmanager \
    >/dev/null

product=$build/app/huevane
floor=$build/bench/bench_floor
probe=$build/bench/bench_probe
work=$(mktemp -d "${TMPDIR:-/tmp}/huevane-bench.XXXXXX")
server_pids=()
session_pids=()
remember_server() {
    "$@" &
    server_pids+=("$!")
}
XSESSION_SPAWN=remember_server
stop_server() {
    local pid i
    for pid in "${server_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${server_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    server_pids=()
    # A real manager ends with its X server, and its session bus with it.
    for pid in "${session_pids[@]}"; do
        for ((i = 0; i < 100; i++)); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.05
        done
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    session_pids=()
}
trap 'stop_server; rm -rf "$work"' EXIT

# A plain, private environment, the same for the program and the floor.
mkdir -p "$work/runtime" "$work/config" && chmod 0700 "$work/runtime"
export XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config LC_ALL=C.UTF-8
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY SESSION_MANAGER QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_SCALE_FACTOR \
    QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_FONT_DPI XDG_CURRENT_DESKTOP \
    DESKTOP_SESSION XDG_SESSION_TYPE

# start_server [manager[:MODE] | real:COMMAND]: a fresh Xvfb with openbox, and with a clipboard
# manager if asked: the stand-in manager in its MODE (tests/e2e/clipmanager.cpp), or a real one,
# started as its desktop does, with a session bus of its own.
start_server() {
    local i
    xsession_start --wm "$work/x"
    xvfb_pid=${server_pids[0]}
    if [[ ${1:-} == manager* ]]; then
        local mode=save
        [[ $1 == manager:* ]] && mode=${1#manager:}
        rm -f "$work/manager.out"
        # shellcheck disable=SC2086 # later:MS is the mode and its argument
        "$build/bench/bench_clipmanager" ${mode/:/ } >"$work/manager.out" 2>&1 &
        server_pids+=("$!")
        for ((i = 0; i < 400; i++)); do
            grep -q ready "$work/manager.out" 2>/dev/null && break
            sleep 0.05
        done
    elif [[ ${1:-} == real:* ]]; then
        # shellcheck disable=SC2086 # the command's words
        NO_AT_BRIDGE=1 dbus-run-session -- ${1#real:} >/dev/null 2>&1 &
        session_pids+=("$!")
        # Real managers say nothing when they are up; they are all up well within this.
        sleep 2
    fi
}

# start_kwin: a virtual KWin with its Xwayland in place of Xvfb and openbox, the program an X
# client of it inside the Wayland session (as on Plasma without Qt's Wayland plugin).
start_kwin() {
    kwin_start "$work/kwin" wayland-bench
    # The session outlives KWin unless it is ended too.
    server_pids+=("$KWIN_SESSION_PID")
    "$probe" --wait-wm
    xvfb_pid=$KWIN_PID
}

# measure LABEL SERIES [manager] PROBE-ARGS...: one launch on a fresh server, one result line.
# @XVFB@ in PROBE-ARGS stands for the pid of that server. Every desktop has a session bus, so
# each launch gets a fresh private one (dbus-run-session), as Huevane and the floor alike would
# meet it; a LABEL ending in -nobus is launched without any.
measure() {
    local label=$1 series=$2 server=$3 bus=(dbus-run-session --)
    shift 3
    [[ $label == *-nobus ]] && bus=(env -u DBUS_SESSION_BUS_ADDRESS)
    if [[ $server == kwin ]]; then
        start_kwin
    else
        start_server "$server"
    fi
    local args=("${@//@XVFB@/$xvfb_pid}")
    printf '%s series=%s %s\n' "$label" "$series" \
        "$("${bus[@]}" "$probe" "${args[@]}" 2>>"$work/bus.log")" >>"$work/results"
    stop_server
    unset WAYLAND_DISPLAY
}

copy_at=392,146 # the middle of "Clipboard"
: >"$work/results"
echo "bench: $runs runs after a warm-up; $(nproc) CPUs; load $(cut -d' ' -f1-3 /proc/loadavg)" >&2
for ((run = 0; run <= runs; run++)); do
    series=$([[ $run -eq 0 ]] && echo warmup || echo "$run")
    # Alternate which goes first, so that neither always meets a warmer machine.
    order=(product floor)
    ((run % 2)) && order=(floor product)
    for who in "${order[@]}"; do
        idle=()
        [[ $only == shutdown ]] && idle=(--idle 0)
        if [[ $only == start ]]; then
            [[ $who == product ]] && target=$product || target=$floor
            measure "$who" "$series" none --idle 0 -- "$target"
        elif [[ $who == product ]]; then
            measure product "$series" none "${idle[@]}" --copy "$copy_at" -- "$product"
            [[ $only == all ]] && measure product-nobus "$series" none --idle 0 -- "$product"
            measure product-manager "$series" manager --idle 0 --copy "$copy_at" -- "$product"
            for mode in after swap blank drop later:149 clipman liar refuse mute; do
                measure "product-manager-$mode" "$series" "manager:$mode" --idle 0 \
                    --copy "$copy_at" -- "$product"
            done
            for manager in xfce4-clipman "xfsettingsd --no-daemon" "parcellite -n" copyq; do
                command -v "${manager%% *}" >/dev/null || continue
                measure "product-real-${manager%% *}" "$series" "real:$manager" --idle 0 \
                    --copy "$copy_at" -- "$product"
            done
            command -v kwin_wayland >/dev/null && command -v Xwayland >/dev/null &&
                measure product-kwin-x11 "$series" kwin --idle 0 --copy "$copy_at" -- "$product"
            measure product-wedge-grab "$series" none --idle 0 --copy "$copy_at" \
                --wedge grab -- "$product"
            measure product-wedge-stop "$series" none --idle 0 --copy "$copy_at" \
                --wedge stop:@XVFB@ -- "$product"
        else
            measure floor "$series" none "${idle[@]}" -- "$floor"
            [[ $only == all ]] && measure floor-nobus "$series" none --idle 0 -- "$floor"
            measure floor-manager "$series" manager --idle 0 -- "$floor"
            [[ $only == all ]] &&
                measure floor-fit "$series" none --idle 0 --settle 200 -- "$floor" --fit-labels
        fi
    done
    echo "bench: run $series done" >&2
done

if [[ $only != shutdown ]]; then
    cases=(steps swatch shown start)
    [[ $only == start ]] && cases=(shown start)
    for case in "${cases[@]}"; do
        whos=(product floor)
        [[ $case == shown || $case == start ]] && whos+=(floor-fit)
        for who in "${whos[@]}"; do
            out=$work/callgrind.$case.$who
            line=$(QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --collect-atstart=no \
                --callgrind-out-file="$out" "$build/bench/bench_refresh" "$case" "$who" \
                2>/dev/null)
            total=$(awk '/^(summary|totals):/ { print $2; exit }' "$out")
            printf 'callgrind-%s who=%s instructions=%s %s\n' "$case" "$who" "$total" "$line" \
                >>"$work/results"
        done
    done
    echo "bench: callgrind done" >&2
fi
if [[ $only == all ]]; then
    start_server none
    printf 'ramp %s\n' "$("$build/bench/bench_refresh" ramp)" >>"$work/results"
    stop_server
fi

cp "$work/results" "${BENCH_RESULTS:-$build/bench-results.txt}"
python3 "$here/report.py" "$work/results"
