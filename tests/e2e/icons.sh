#!/usr/bin/env bash
# The committed icon files are what scripts/icons.sh makes from their sources today: no one
# changed a picture or the drawing and forgot to regenerate, and every file has its size.
# Usage: icons.sh SOURCE_DIR
set -u -o pipefail
root=$(realpath "${1:?source directory}")
icons=$root/app/icons

# shellcheck source=tests/harness.sh
source "$(dirname "$0")/../harness.sh"
need_tools convert compare identify rsvg-convert icotool
work=$(mktemp -d "${TMPDIR:-/tmp}/huevane-icons.XXXXXX") || fail "cannot make a scratch directory"
trap 'rm -rf "$work"' EXIT

"$root/scripts/icons.sh" "$work/made" || fail "scripts/icons.sh failed"

# same_pixels A B: the two pictures agree in every pixel, transparency included.
same_pixels() {
    local diff
    diff=$(compare -channel RGBA -metric AE "$1" "$2" null: 2>&1)
    [[ "$diff" == 0 ]] || fail "$(basename "$2") differs from a fresh $(basename "$1") in $diff" \
        "pixels: run scripts/icons.sh and commit the result"
}

for size in 16 32 48 64 128 256; do
    file=$icons/huevane-$size.png
    [[ -f "$file" ]] || fail "$file is missing"
    got=$(identify -format '%wx%h %[channels]' "$file")
    [[ "$got" == "${size}x${size} srgba" ]] || fail "$file is $got, not ${size}x${size} with alpha"
    same_pixels "$work/made/huevane-$size.png" "$file"
done
printf 'ok: PNGs at 16, 32, 48, 64, 128 and 256 match their sources\n'

mkdir "$work/committed" "$work/fresh"
icotool -x -o "$work/committed" "$icons/huevane.ico" || fail "huevane.ico cannot be read"
icotool -x -o "$work/fresh" "$work/made/huevane.ico" || fail "the fresh huevane.ico cannot be read"
[[ "$(icotool -l "$icons/huevane.ico")" == "$(icotool -l "$work/made/huevane.ico")" ]] ||
    fail "huevane.ico holds $(icotool -l "$icons/huevane.ico" | tr '\n' ' ')"
for size in 32 16; do
    same_pixels "$work/fresh/huevane_"*"_${size}x${size}x4.png" \
        "$(echo "$work/committed/huevane_"*"_${size}x${size}x4.png")"
done
printf 'ok: huevane.ico holds the 32x32 and 16x16 pictures at 4 bits per pixel\n'
printf 'PASS\n'
