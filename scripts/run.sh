#!/usr/bin/env bash
# Installs what is missing, builds Huevane and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build run
preset=${HUEVANE_PRESET:-default}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target huevane
exec "build/$preset/app/huevane"
