#!/usr/bin/env bash
# Makes the committed icon files from their two sources: the 16-colour pictures
# app/icons/huevane-16.xpm and huevane-32.xpm, and the drawing app/icons/huevane.svg.
#   huevane-16.png, huevane-32.png   the XPM pictures pixel for pixel (small sizes stay crisp)
#   huevane-48.png ... huevane-256.png   the drawing rendered at that size
#   huevane.ico   the Windows icon group: the two XPM pictures at 4 bits per pixel with masks
# Run it after changing a source and commit what it writes; tests/e2e/icons.sh fails while
# the committed files and their sources disagree.
# Usage: scripts/icons.sh [OUTPUT_DIRECTORY]   (default app/icons)
# Needs ImageMagick, librsvg2-bin and icoutils (scripts/deps.sh test).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
icons=$root/app/icons
out=${1:-$icons}
mkdir -p "$out"

for tool in convert rsvg-convert icotool; do
    command -v "$tool" >/dev/null || { echo "icons.sh: $tool is not installed" >&2; exit 77; }
done

# No time stamps in the PNGs, so that regenerating an unchanged picture changes no byte.
png_options=(-define png:exclude-chunks=date,time +set date:create +set date:modify)
for size in 16 32; do
    convert "$icons/huevane-$size.xpm" "${png_options[@]}" "PNG32:$out/huevane-$size.png"
done
for size in 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio \
        "$icons/huevane.svg" --output "$out/huevane-$size.png"
done
# -b 4: sixteen-colour images; icotool derives each AND mask from the transparent pixels.
icotool --create --bit-depth=4 --output="$out/huevane.ico" \
    "$out/huevane-32.png" "$out/huevane-16.png"
