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
if ! ctest --preset "$preset" --parallel "$(nproc)"; then
    # The end-to-end tests run real compositors, clipboard managers and Wine side by side; a
    # failure is run once more on its own, and said out loud, so that a fault shows twice and
    # a machine's load once.
    echo "test.sh: running the failed tests once more, one at a time" >&2
    ctest --preset "$preset" --rerun-failed
fi
