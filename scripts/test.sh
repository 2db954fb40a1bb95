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
# A failure fails the run: nothing is run a second time. A test may start an outside program
# again once, when that program ended on its own (a compositor that crashed), and then says so
# in a line of its own; the last line here names every test that did.
status=0
ctest --preset "$preset" --parallel "$(nproc)" || status=$?
log=build/$preset/Testing/Temporary/LastTest.log
restarts=$(awk '/^[0-9]+\/[0-9]+ Test: / { test = $3 } /^RESTART: / { print test }' "$log" |
    sort -u | xargs)
echo "test.sh: tests that restarted an outside program: ${restarts:-none}"
exit "$status"
