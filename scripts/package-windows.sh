#!/usr/bin/env bash
# Makes the two files a Windows user downloads, into build/windows/package/:
#   huevane-VERSION-win64.zip        huevane.exe and LICENSE.txt, to unpack and run
#   huevane-VERSION-win64-setup.exe  the installer (NSIS), per user, no administrator rights
#   SHA256SUMS                       their hashes, to publish beside them
# It builds the `windows` preset first (MinGW-w64), unless HUEVANE_WINDOWS_EXE names an
# huevane.exe already built. Runs as any user; scripts/deps.sh windist installs the tools.
# Usage: scripts/package-windows.sh [--test]
#   --test  then tests both files under Wine on Xvfb (tests/win32/dist_*.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
test_after=false
case "${1:-}" in
--test) test_after=true ;;
"") ;;
*) echo "usage: scripts/package-windows.sh [--test]" >&2; exit 2 ;;
esac

say() { printf 'package-windows.sh: %s\n' "$*"; }
fail() {
    printf 'package-windows.sh: FAIL: %s\n' "$*" >&2
    exit 1
}

scripts/deps.sh windist

version=$(sed -n 's/^project(huevane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] ||
    fail "no four-part version in project() of CMakeLists.txt (found '$version')"

exe=${HUEVANE_WINDOWS_EXE:-}
if [[ -z $exe ]]; then
    cmake --preset windows >/dev/null
    cmake --build --preset windows
    exe=build/windows/huevane.exe
fi
[[ -f $exe ]] || fail "no such file: $exe"

out=$root/build/windows/package
stage=$out/stage
zip=$out/huevane-$version-win64.zip
setup=$out/huevane-$version-win64-setup.exe
rm -rf "$out"
mkdir -p "$stage"

# The same bytes from the same sources (scripts/reproducible.sh checks it): the program's PE
# header, and both files in the zip and the installer, carry the time of the last commit, and
# the files fixed modes, whatever the clock, the time zone and the umask of the build; the zip
# holds no extra attributes and no folder.
if ! stamp=$(scripts/source-date-epoch.sh); then
    stamp=$(date +%s)
    say "the downloads carry the time they were made, so another build will differ"
fi

# What goes out carries no debug information; the build's own copy keeps it. strip writes a
# new link time into the PE header (and so a new checksum): it takes SOURCE_DATE_EPOCH's.
SOURCE_DATE_EPOCH=$stamp x86_64-w64-mingw32-strip -o "$stage/huevane.exe" "$exe"
# Notepad and the installer's licence page both read CRLF line ends.
sed 's/\r*$/\r/' LICENSE >"$stage/LICENSE.txt"
chmod 0755 "$stage/huevane.exe"
chmod 0644 "$stage/LICENSE.txt"
touch -d "@$stamp" "$stage/huevane.exe" "$stage/LICENSE.txt"
(cd "$stage" && TZ=UTC zip -q -X -D "$zip" huevane.exe LICENSE.txt)

makensis -V2 -INPUTCHARSET UTF8 \
    "-DVERSION=$version" "-DSTAGE=$stage" "-DICON=$root/app/icons/huevane.ico" \
    "-DOUTFILE=$setup" win32/dist/huevane.nsi >"$out/makensis.log" 2>&1 ||
    fail "makensis: $(cat "$out/makensis.log")"

# What a user compares a download with.
(cd "$out" && sha256sum "$(basename "$zip")" "$(basename "$setup")" >SHA256SUMS)

say "$(stat -c '%s bytes' "$zip")  $zip"
say "$(stat -c '%s bytes' "$setup")  $setup"
say "SHA256SUMS:"
sed 's/^/    /' "$out/SHA256SUMS"

if $test_after; then
    tests/win32/dist_zip.sh "$out"
    tests/win32/dist_installer.sh "$out"
fi
