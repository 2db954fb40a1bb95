#!/usr/bin/env bash
# Start-up of the Windows build under Wine against the fair floor (a plain Win32 window with the
# same controls, icon, manifest and faces, bench/win32floor.cpp), with the bare window as
# information, and the sizes a Windows user downloads. Prints a table; never fails on a figure.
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
# the fair floor, with the manifest, the icon and the system's parts Huevane uses (the themed
# controls, the code panel's window, its faces), built below once Huevane has said its faces.
x86_64-w64-mingw32-windres -I "$source_dir/win32" "$source_dir/win32/manifest.rc" -O coff \
    -o "$windows_build/bench/manifest.o"
x86_64-w64-mingw32-windres -I "$source_dir/app" "$source_dir/app/huevane.rc" -O coff \
    -o "$windows_build/bench/huevane-res.o"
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
cmake -S "$source_dir" -B "$linux_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHUEVANE_BUILD_TESTS=OFF -DHUEVANE_BUILD_BENCH=ON >/dev/null
cmake --build "$linux_build" --target bench_probe >/dev/null
probe=$linux_build/bench/bench_probe
product=$windows_build/huevane.exe
package=$windows_build/package

work=$(mktemp -d "${TMPDIR:-/tmp}/huevane-winbench.XXXXXX")
counted=$work/counted
cleanup() {
    [[ -d $counted ]] && WINEPREFIX=$counted timeout 20 wineserver -k 2>/dev/null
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

# The fair floor draws in the faces huevane.exe chose here (its trace says them), so that both
# load the same font files: one launch, closed by the probe after its first frame.
WINEDEBUG=-all,+debugstr "$probe" --idle 0 --settle 0 -- wine "$product" >/dev/null \
    2>"$work/faces.log" || fail "huevane.exe did not start: $(tail -n 5 "$work/faces.log")"
python3 - "$work/faces.log" "$windows_build/bench/floorfaces.h" <<'PYTHON' ||
import re, sys
# Wine writes the trace's bytes as C escapes; the faces are UTF-8.
faces = [bytes(face, "latin-1").decode("unicode_escape").encode("latin-1").decode("utf-8")
         for face in re.findall(r'huevane: font .* -> (.*?)\\n"', open(sys.argv[1]).read())]
if len(faces) != 2:
    sys.exit(f"expected two faces in huevane.exe's trace, found {faces}")
wide = ['L"' + "".join(c if " " <= c <= "~" and c not in '\\"' else "\\u%04X" % ord(c)
                       for c in face) + '"' for face in faces]
with open(sys.argv[2], "w") as out:
    out.write("// The faces huevane.exe chose on this system, for the fair floor.\n")
    out.write(f"#define FLOOR_FACE {wide[0]}\n#define FLOOR_FIXED_FACE {wide[1]}\n")
print("bench: the fair floor draws in " + " and ".join(faces), file=sys.stderr)
PYTHON
    fail "no faces in huevane.exe's trace ($work/faces.log)"
build_floor win32floor-parts.exe -DFLOOR_PARTS -include "$windows_build/bench/floorfaces.h" \
    "$windows_build/bench/manifest.o" "$windows_build/bench/huevane-res.o"
# The same taking drops after its first frame, as huevane.exe does: what OLE costs.
build_floor win32floor-drops.exe -DFLOOR_PARTS -DFLOOR_DROPS \
    -include "$windows_build/bench/floorfaces.h" "$windows_build/bench/manifest.o" \
    "$windows_build/bench/huevane-res.o" -luuid
floor_drops=$windows_build/bench/win32floor-drops.exe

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
    order=(product floor-parts floor floor-manifest floor-drops)
    ((run % 2)) && order=(floor-drops floor-manifest floor floor-parts product)
    for who in "${order[@]}"; do
        case $who in
        product) exe=$product ;;
        floor) exe=$floor ;;
        floor-manifest) exe=$floor_manifest ;;
        floor-parts) exe=$floor_parts ;;
        floor-drops) exe=$floor_drops ;;
        esac
        printf '%s series=%s %s\n' "$who" "$series" \
            "$("$probe" --idle 0 --settle 1500 -- wine "$exe")" >>"$results"
    done
done

# The requests each program's main thread makes to the Wine server over one launch (start, first
# frame, close): a count, which the machine's load does not move, and under Wine most of what a
# window's calls cost beyond its own code. A copy of the prefix, with a server that logs them;
# the first launch of each boots the copy's desktop and is not counted.
cp -a "$WINEPREFIX" "$counted"
(WINEPREFIX=$counted exec wineserver -f -d1 -p 2>>"$work/requests.log") &
# Its socket is in a folder named for the prefix's device and inode (under /tmp/.wine-UID, or a
# folder of its own under /tmp in Debian's build).
server_dir=$(printf 'server-%x-%x' $(stat -c '%d %i' "$counted"))
up=false
for ((tries = 0; tries < 100; tries++)); do
    for socket in /tmp/.wine-"$(id -u)"/"$server_dir"/socket /tmp/wine-*/"$server_dir"/socket; do
        [[ -S $socket ]] && up=true
    done
    $up && break
    sleep 0.1
done
$up || fail "the request-logging Wine server did not come up within 10 s"
for who in product floor-parts floor-drops; do
    case $who in
    product) exe=$product ;;
    floor-parts) exe=$floor_parts ;;
    floor-drops) exe=$floor_drops ;;
    esac
    for round in 0 1 2; do
        : >"$work/requests.log"
        WINEPREFIX=$counted "$probe" --idle 0 --settle 1500 -- wine "$exe" >/dev/null
        ((round)) || continue
        printf 'requests who=%s round=%s count=%s\n' "$who" "$round" "$(python3 - \
            "$work/requests.log" <<'PYTHON'
import re, sys
log = open(sys.argv[1], "rb").read().decode("latin-1").replace("\0", "")
# The launch's first thread is the program's main thread (the pid is the probe's child).
first = re.search(r"^(\w+): init_first_thread\(\) = 0 \{ pid=\w+, tid=(\w+)", log, re.M)
tid = first.group(2) if first else "none"
print(len(re.findall(rf"^{tid}: \w+\( ", log, re.M)))
PYTHON
)" >>"$results"
    done
done

cp "$results" "${BENCH_RESULTS:-$windows_build/bench/windows-results.txt}"
python3 "$here/windows_report.py" "$results"
