#!/usr/bin/env bash
# The Windows resource script, compiled here with the MinGW resource compiler and linked into an
# empty DLL so that a resource lister reads it as Windows would: an icon group MAINICON with the
# 32x32 and 16x16 16-colour pictures, a version record with the project's version, everything in
# Japanese (0x0411).
# Usage: resources.sh RC_FILE VERSION   (VERSION as in project(), e.g. 2.0.2.0)
set -u -o pipefail
rc=$(realpath "${1:?resource script}")
version=${2:?version}

# shellcheck source=tests/harness.sh
source "$(dirname "$0")/../harness.sh"
need_tools x86_64-w64-mingw32-windres x86_64-w64-mingw32-gcc wrestool icotool convert compare
work=$(mktemp -d "${TMPDIR:-/tmp}/huevane-rc.XXXXXX") || fail "cannot make a scratch directory"
trap 'rm -rf "$work"' EXIT
cd "$work" || fail "cannot enter $work"

check "the script compiles and links"
# windres runs x86_64-w64-mingw32-gcc as its preprocessor, which brings winver.h.
x86_64-w64-mingw32-windres --include-dir="$(dirname "$rc")" -O coff -o res.o "$rc" 2>windres.log ||
    fail "windres: $(cat windres.log)"
# No code: the DLL is only a container for the resource section.
x86_64-w64-mingw32-gcc -shared -nostdlib -Wl,--entry=0 -o res.dll res.o 2>ld.log ||
    fail "linking the resources: $(cat ld.log)"
ok "res.dll"

wrestool -l res.dll >list || fail "wrestool cannot read res.dll"
sed 's/^/    /' list

check "resources are Japanese, and nothing else is there"
grep -v -- '--language=1041 ' list && fail "a resource in another language (above)"
[[ $(wc -l <list) -eq 4 ]] || fail "expected 2 icons, 1 icon group, 1 version record"
ok "$(wc -l <list) resources, all 1041"

check "the icon group MAINICON holds the 32x32 and 16x16 pictures at 4 bits per pixel"
grep -q -- "--type=14 --name='MAINICON' " list || fail "no icon group named MAINICON"
wrestool -x --type=14 --name=MAINICON -o mainicon.ico res.dll || fail "cannot extract MAINICON"
icotool -l mainicon.ico >images || fail "MAINICON is not an icon: $(file mainicon.ico)"
want=$'--icon --index=1 --width=32 --height=32 --bit-depth=4 --palette-size=16\n'
want+='--icon --index=2 --width=16 --height=16 --bit-depth=4 --palette-size=16'
[[ "$(cat images)" == "$want" ]] || fail "MAINICON holds: $(cat images)"
# The pictures are the XPM ones, transparency (the masks) included.
mkdir images.d && icotool -x -o images.d mainicon.ico || fail "cannot unpack MAINICON"
for size in 32 16; do
    xpm=$(dirname "$rc")/icons/huevane-$size.xpm
    got=$(echo images.d/*_${size}x${size}x4.png)
    diff=$(compare -channel RGBA -metric AE "$xpm" "$got" null: 2>&1)
    [[ "$diff" == 0 ]] || fail "the ${size}x${size} image differs from $xpm in $diff pixels"
done
ok "two images, the pictures of huevane-32.xpm and huevane-16.xpm with their masks"

check "the version record says $version"
grep -q -- '--type=16 --name=1 ' list || fail "no version record"
wrestool -x --raw --type=16 res.dll >version.bin || fail "cannot extract the version record"
hex=$(od -An -v -tx1 version.bin | tr -d ' \n')
# VS_FIXEDFILEINFO starts with its signature FEEF04BD; the file and product versions follow the
# structure version, each as two little-endian DWORDs (major << 16 | minor, build << 16 | patch).
signature=bd04effe
rest=${hex#*"$signature"}
[[ "$rest" != "$hex" ]] || fail "the version record has no fixed file info"
dword() { local h=${rest:$(($1 * 8)):8}; printf '%d' "0x${h:6:2}${h:4:2}${h:2:2}${h:0:2}"; }
version_at() {
    local ms ls
    ms=$(dword "$1") ls=$(dword $(($1 + 1)))
    printf '%d.%d.%d.%d' $((ms >> 16)) $((ms & 0xffff)) $((ls >> 16)) $((ls & 0xffff))
}
file_version=$(version_at 1) product_version=$(version_at 3) file_type=$(dword 8)
[[ "$file_version" == "$version" && "$product_version" == "$version" ]] ||
    fail "fixed file info: file version $file_version, product version $product_version"
[[ "$file_type" == 1 ]] || fail "file type is $file_type, not VFT_APP (1)"
strings=$(iconv -f UTF-16LE -t UTF-8 version.bin 2>/dev/null | tr -c '[:print:]\200-\377' '\n')
for entry in "FileVersion $version" "ProductVersion $version" "ProductName Huevane" \
    "FileDescription 色コード作成ツール" "041103A4"; do
    read -r key value <<<"$entry"
    grep -qxF "$key" <<<"$strings" || fail "no $key in the version strings"
    [[ -z "$value" ]] || grep -A3 -xF "$key" <<<"$strings" | grep -qxF "$value" ||
        fail "$key is not '$value'"
done
# The translation pair, Japanese and code page 932, as two little-endian WORDs.
[[ "$hex" == *"1104a403"* ]] || fail "no translation 0x0411, 932"
ok "file and product version $version, VFT_APP, strings and translation 0411/932"

printf 'PASS\n'
