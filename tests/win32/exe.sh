#!/usr/bin/env bash
# What huevane.exe carries, read as Windows reads it: a GUI program that needs no DLL beside it,
# the icon group MAINICON with its 32x32 and 16x16 16-colour pictures, the Japanese version
# record, and a manifest that makes it per-monitor DPI-aware.
# Usage: exe.sh BUILD_DIR
set -u -o pipefail
exe=$(realpath "${1:?build directory}")/huevane.exe
# shellcheck source=tests/harness.sh
source "$(dirname "$0")/../harness.sh"
HARNESS_DEPS=windows
need_tools wrestool icotool x86_64-w64-mingw32-objdump
work=$(mktemp -d "${TMPDIR:-/tmp}/huevane-exe.XXXXXX") || fail "no scratch directory"
trap 'rm -rf "$work"' EXIT

check "a 64-bit GUI program that imports only system DLLs"
x86_64-w64-mingw32-objdump -p "$exe" >"$work/pe" || fail "not a PE file"
grep -q '^Magic.*020b' "$work/pe" || fail "not PE32+"
grep -qE '^Subsystem\s+0+2\b' "$work/pe" || fail "not the Windows GUI subsystem"
dlls=$(sed -n 's/^\s*DLL Name: //p' "$work/pe" | tr '[:upper:]' '[:lower:]' | sort | xargs)
[[ "$dlls" == "gdi32.dll kernel32.dll msvcrt.dll user32.dll" ]] || fail "imports: $dlls"
ok "PE32+, GUI, imports $dlls"

check "MAINICON holds the 32x32 and 16x16 pictures at 4 bits per pixel, all resources Japanese"
wrestool -l "$exe" >"$work/list" || fail "wrestool cannot read the executable"
sed 's/^/    /' "$work/list"
grep -v -- '--language=1041 ' "$work/list" && fail "a resource in another language (above)"
wrestool -x --type=14 --name=MAINICON -o "$work/mainicon.ico" "$exe" || fail "no MAINICON"
want=$'--icon --index=1 --width=32 --height=32 --bit-depth=4 --palette-size=16\n'
want+='--icon --index=2 --width=16 --height=16 --bit-depth=4 --palette-size=16'
[[ "$(icotool -l "$work/mainicon.ico")" == "$want" ]] ||
    fail "MAINICON holds: $(icotool -l "$work/mainicon.ico")"
ok "MAINICON 32x32 and 16x16, 16 colours"

check "the version record says 2.0.2.0, Huevane, 色コード作成ツール, Japanese 932"
wrestool -x --raw --type=16 "$exe" >"$work/version.bin" || fail "no version record"
strings=$(iconv -f UTF-16LE -t UTF-8 "$work/version.bin" 2>/dev/null | tr -c '[:print:]\200-\377' '\n')
for entry in "FileVersion 2.0.2.0" "ProductVersion 2.0.2.0" "ProductName Huevane" \
    "FileDescription 色コード作成ツール"; do
    read -r name value <<<"$entry"
    grep -A3 -xF "$name" <<<"$strings" | grep -qxF "$value" || fail "$name is not '$value'"
done
[[ "$(od -An -v -tx1 "$work/version.bin" | tr -d ' \n')" == *"1104a403"* ]] ||
    fail "no translation 0x0411, 932"
address='[[:alnum:]._-]+@[[:alnum:]-]+\.'
grep -Eq "$address" <<<"$strings" &&
    fail "the version record names an address: $(grep -Eo "$address" <<<"$strings")"
ok "version strings and translation 0411/932, no address"

check "the manifest asks for per-monitor DPI awareness"
wrestool -x --raw --type=24 "$exe" >"$work/manifest.xml" || fail "no manifest"
grep -q '>PerMonitorV2' "$work/manifest.xml" || fail "no PerMonitorV2 in the manifest"
grep -q '>true/pm<' "$work/manifest.xml" || fail "no per-monitor dpiAware in the manifest"
ok "PerMonitorV2, true/pm"
printf 'PASS\n'
