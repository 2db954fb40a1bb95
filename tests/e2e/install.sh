#!/usr/bin/env bash
# cmake --install into a staging directory at two prefixes: every file lands under DESTDIR and
# the prefix, none outside, and the installed desktop files validate and are found by name.
# Usage: install.sh BUILD_DIR ICONLOOKUP
set -u -o pipefail
build=$(realpath "${1:?build directory}")
iconlookup=${2:?iconlookup helper}
here=$(dirname "$0")

# shellcheck source=tests/harness.sh
source "$here/../harness.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/huevane-install.XXXXXX") || fail "cannot make a scratch dir"
trap 'rm -rf "$work"' EXIT

for prefix in /usr /opt/huevane; do
    check "cmake --install with DESTDIR and prefix $prefix"
    dest=$work/dest${prefix//\//-}
    DESTDIR=$dest cmake --install "$build" --prefix "$prefix" --strip >"$work/log" 2>&1 ||
        fail "cmake --install failed: $(cat "$work/log")"
    grep -E '^-- (Installing|Up-to-date): ' "$work/log" | grep -vF -- " $dest$prefix/" &&
        fail "files installed outside $dest$prefix (above)"
    count=$(grep -cE '^-- (Installing|Up-to-date): ' "$work/log")
    ok "$count files, all under DESTDIR$prefix"
    bash "$here/validate.sh" "$dest$prefix" "$iconlookup" || exit
done
say PASS
