#!/usr/bin/env bash
# Installs what is missing, builds Huevane and runs every test: the widget tests on Qt's
# offscreen platform and the end-to-end tests of the real binary under Xvfb.
# HUEVANE_PRESET=ci turns warnings into errors; HUEVANE_PRESET=asan builds with the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh build run test
preset=${HUEVANE_PRESET:-default}
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" --parallel "$(nproc)"
