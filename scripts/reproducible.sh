#!/usr/bin/env bash
# Builds every download twice and checks that both builds made the same bytes: the Debian
# package, huevane.exe, the Windows zip and the installer. Each build runs in a clone of the
# last commit of its own, in folders of other names and depths, at another time, with another
# time zone and umask, with the README's commands (scripts/package.sh --make-only PRESET and
# scripts/package-windows.sh); only the tests and benchmarks are left out of both, as no
# download holds them. A difference names the file and the first byte where it differs.
# Usage: scripts/reproducible.sh [PRESET]   (the Linux preset; default `default`)
# Runs as any user; prints the four hashes when the builds agree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
preset=${1:-default}

say() { printf 'reproducible.sh: %s\n' "$*"; }
fail() {
    printf 'reproducible.sh: FAIL: %s\n' "$*" >&2
    exit 1
}

scripts/deps.sh build windist
commit=$(git -c safe.directory="$root" rev-parse HEAD)
version=$(sed -n 's/^project(huevane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
work=$root/build/reproducible
rm -rf "$work"
mkdir -p "$work"

# The files compared, relative to a clone.
deb=build/$preset/package/huevane_${version}_amd64.deb
files=("$deb" build/windows/package/stage/huevane.exe
    "build/windows/package/huevane-$version-win64.zip"
    "build/windows/package/huevane-$version-win64-setup.exe"
    "build/$preset/package/SHA256SUMS" build/windows/package/SHA256SUMS)

# build DIR UMASK TZ: a clone of the commit in DIR, built and packaged there.
build() {
    local dir=$1 log
    log=$work/$(basename "$1").log
    git -c safe.directory="$root" clone -q --no-local --no-checkout "$root" "$dir"
    git -C "$dir" checkout -q --detach "$commit"
    say "building in $dir (umask $2, TZ=$3)"
    # One chain of &&: a subshell whose status is tested runs on past a failure under set -e.
    (
        cd "$dir" && umask "$2" && export TZ=$3 &&
            # SOURCE_DATE_EPOCH is left to come from the commit, as it does in a plain build.
            unset SOURCE_DATE_EPOCH &&
            cmake --preset "$preset" -DHUEVANE_BUILD_TESTS=OFF -DHUEVANE_BUILD_BENCH=OFF &&
            scripts/package.sh --make-only "$preset" &&
            cmake --preset windows -DHUEVANE_BUILD_TESTS=OFF &&
            scripts/package-windows.sh
    ) >"$log" 2>&1 || fail "the build in $dir failed: $(tail -n 20 "$log")"
}

first=$work/a/huevane
second=$work/second-build/of/huevane-$version
build "$first" 022 UTC
build "$second" 002 Asia/Tokyo

# Where a package differs, the member of it that differs says more than an offset can.
deb_member() {
    local x
    for x in a b; do
        mkdir -p "$work/deb-$x"
        dpkg-deb -R "$([[ $x == a ]] && echo "$first" || echo "$second")/$deb" "$work/deb-$x"
    done
    (cd "$work" && diff -rq deb-a deb-b | head -n 3) || true
}

for file in "${files[@]}"; do
    [[ -f $first/$file && -f $second/$file ]] || fail "$file was not made by both builds"
    if ! difference=$(cmp -- "$first/$file" "$second/$file" 2>&1); then
        offset=$(sed -n 's/.* differ: byte \([0-9]*\),.*/\1/p' <<<"$difference")
        if [[ -n $offset ]]; then
            say "$file differs at byte $offset (counted from 1; the bytes before it agree)"
        else
            say "$file differs: $difference"
        fi
        [[ $file == "$deb" ]] && deb_member | sed 's/^/    /'
        fail "the two builds of $commit differ in $file"
    fi
done
# Same is not enough: the time they carry is the commit's, not that of either build.
epoch=$(git -c safe.directory="$root" log -1 --format=%ct "$commit")
times=$(dpkg-deb --fsys-tarfile "$first/$deb" | TZ=UTC tar -tv --numeric-owner --full-time |
    awk '{print $4 "T" $5}' | sort -u)
[[ $times == "$(TZ=UTC date -d "@$epoch" +%FT%T)" ]] ||
    fail "the package's members carry $(tr '\n' ' ' <<<"$times"), not the commit's time $epoch"
pe_time=$(od -A n -t u4 -j "$(($(od -A n -t u4 -j 60 -N 4 "$first/${files[1]}") + 8))" -N 4 \
    "$first/${files[1]}" | tr -d ' ')
[[ $pe_time == "$epoch" ]] || fail "huevane.exe's PE header says $pe_time, not the commit's $epoch"
say "both builds of $commit made the same bytes:"
for file in "${files[@]:0:4}"; do
    printf '    %s  %s (%d bytes)\n' "$(sha256sum "$first/$file" | cut -d' ' -f1)" \
        "$(basename "$file")" "$(stat -c %s "$first/$file")"
done
rm -rf "$work"
say "PASS"
