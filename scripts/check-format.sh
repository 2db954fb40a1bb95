#!/usr/bin/env bash
# Fails, naming each file, when a tracked C or C++ source differs from the checked-in
# .clang-format; `clang-format -i FILE` mends one.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed" >&2; exit 1; }
mapfile -t sources < <(git ls-files '*.c' '*.cpp' '*.h')
differing=()
for file in "${sources[@]}"; do
    clang-format --dry-run "$file" 2>&1 | grep -q . && differing+=("$file")
done
if ((${#differing[@]})); then
    printf 'check-format: %s differs from .clang-format\n' "${differing[@]}" >&2
    exit 1
fi
echo "check-format: ${#sources[@]} sources match .clang-format"
