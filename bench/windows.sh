#!/usr/bin/env bash
# Start-up of the Windows build under Wine against a bare Win32 window and the same window with
# the system's parts Huevane uses (bench/win32floor.cpp), and the sizes a Windows user downloads. Prints a table; never fails on a figure (bench/README.md).
# Usage: bench/windows.sh [RUNS]     (RUNS measured pairs after one warm-up pair, 9 unless given)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")
runs=${1:-9}
linux_build=${BENCH_BUILD_DIR:-$source_dir/build/bench}
windows_build=$source_dir/build/windows
# shellcheck source=tests/harness.sh
source "$source_dir/tests/harness.sh"
HARNESS_TAG=bench HARNESS_DEPS="build windist bench"
# shellcheck source=tests/xsession.sh
source "$source_dir/tests/xsession.sh"
# shellcheck source=tests/win32/prefix.sh
source "$source_dir/tests/win32/prefix.sh"

need_tools wine wineserver Xvfb openbox xprop x86_64-w64-mingw32-gcc cmake ninja python3

# The program and the two downloads, the floors, and the X probe the Linux benchmark uses too.
cd "$source_dir"
scripts/package-windows.sh >/dev/null
mkdir -p "$windows_build/bench"
# The floors, from one source: bare; bare with huevane.exe's manifest (DPI awareness, common
# controls 6), to tell what the manifest costs under Wine from what the window itself costs; and
# with the manifest and the system's parts Huevane uses (the themed controls, the layout's faces).
x86_64-w64-mingw32-windres -I "$source_dir/win32" "$source_dir/win32/manifest.rc" -O coff \
    -o "$windows_build/bench/manifest.o"
build_floor() {
    x86_64-w64-mingw32-g++ -std=c++20 -O2 -Wall -Wextra -Wpedantic -municode -mwindows -static -s \
        -I "$windows_build/win32/generated" -o "$windows_build/bench/$1" "$here/win32floor.cpp" \
        "${@:2}"
}
floor=$windows_build/bench/win32floor.exe
floor_manifest=$windows_build/bench/win32floor-manifest.exe
floor_parts=$windows_build/bench/win32floor-parts.exe
build_floor win32floor.exe
build_floor win32floor-manifest.exe "$windows_build/bench/manifest.o"
build_floor win32floor-parts.exe -DFLOOR_PARTS "$windows_build/bench/manifest.o"
cmake -S "$source_dir" -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHUEVANE_BUILD_TESTS=OFF -DHUEVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$linux_build" --target bench_probe >/dev/null
probe=$linux_build/bench/bench_probe
product=$windows_build/huevane.exe
package=$windows_build/package

work=$(mktemp -d "${TMPDIR:-/tmp}/huevane-winbench.XXXXXX")
cleanup() {
    prefix_stop "$work"
    xsession_stop
    rm -rf "$work"
}
trap cleanup EXIT

# One display with openbox and one booted prefix for every launch, both programs alike; the
# prefix's server stays up throughout, so no launch pays for starting it.
export LC_ALL=C.UTF-8
prefix_home "$work"
xsession_start --wm "$work/x"
prefix_start "$work"

results=$work/results
{
    for file in "$product" "$floor" "$package"/*.zip "$package"/*-setup.exe; do
        printf 'size file=%s bytes=%s\n' "$(basename "$file")" "$(stat -c %s "$file")"
    done
} >"$results"
echo "bench: $runs pairs after a warm-up; $(nproc) CPUs; load $(cut -d' ' -f1-3 /proc/loadavg)" >&2
for ((run = 0; run <= runs; run++)); do
    series=$([[ $run -eq 0 ]] && echo warmup || echo "$run")
    # Alternate which goes first, so that neither always meets a warmer machine.
    order=(product floor floor-manifest floor-parts)
    ((run % 2)) && order=(floor-parts floor-manifest floor product)
    for who in "${order[@]}"; do
        case $who in
        product) exe=$product ;;
        floor) exe=$floor ;;
        floor-manifest) exe=$floor_manifest ;;
        floor-parts) exe=$floor_parts ;;
        esac
        printf '%s series=%s %s\n' "$who" "$series" \
            "$("$probe" --idle 0 --settle 1500 -- wine "$exe")" >>"$results"
    done
done
cp "$results" "${BENCH_RESULTS:-$windows_build/bench/windows-results.txt}"
python3 "$here/windows_report.py" "$results"
