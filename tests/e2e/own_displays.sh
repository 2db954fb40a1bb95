#!/usr/bin/env bash
# Runs an end-to-end script with X display numbers of its own: a private mount namespace whose
# /tmp (where X servers keep their locks and /tmp/.X11-unix) is a fresh directory, and a
# private network namespace, where the abstract sockets X servers also listen on live. The X
# server names its compiled keymap after its display, in /var/lib/xkb: that is private too,
# or servers of the same number in other namespaces overwrite each other's keymap. Every
# server the script starts, and every Xwayland a compositor starts (wlroots tries :0 to :32
# only), then finds every number free, however many servers run beside it. Every namespace
# counts from :0, so a program that tells sessions apart by $DISPLAY alone (parcellite looks
# for another of itself with the same DISPLAY) would meet its twin of another test: only the
# compositors' tests run here.
# Without root, or where namespaces are not allowed, the script runs as it is.
# Usage: own_displays.sh SCRIPT [ARGS...]
set -u
if [[ ${1:-} == --inside ]]; then
    # In the new namespace: the private /tmp in place of the host's, which stays reachable
    # below it, so that what the test runs from a folder under /tmp (a checkout or a build tree
    # there) is brought back to its own path.
    shift
    host=$E2E_PRIVATE_TMP/.host-tmp
    install -d -m 0700 "$host" && mount --bind /tmp "$host" &&
        mount --rbind "$E2E_PRIVATE_TMP" /tmp &&
        install -d -m 1777 /tmp/.X11-unix /tmp/.ICE-unix ||
        { echo "FAIL: cannot set up a private /tmp" >&2; exit 1; }
    host=/tmp/.host-tmp
    for path in "$PWD" "$@"; do
        [[ $path == /tmp/?* ]] || continue
        top=${path#/tmp/}
        top=${top%%/*}
        [[ -d $host/$top && ! -e /tmp/$top ]] || continue
        mkdir "/tmp/$top" && mount --bind "$host/$top" "/tmp/$top" ||
            { echo "FAIL: cannot bring /tmp/$top into the private /tmp" >&2; exit 1; }
    done
    if [[ -d /var/lib/xkb ]]; then
        install -d -m 0755 /tmp/.xkb-compiled && mount --bind /tmp/.xkb-compiled /var/lib/xkb ||
            { echo "FAIL: cannot set up a private /var/lib/xkb" >&2; exit 1; }
    fi
    cd "$PWD" || exit 1
    export TMPDIR=/tmp
    exec bash "$@"
fi
script=${1:?script}
shift
if ((EUID != 0)) || ! unshare --mount --net true 2>/dev/null; then
    exec bash "$script" "$@"
fi
# On the host the private /tmp is this directory, so a scratch directory kept after a failure
# (E2E_KEEP_FAILED) can still be looked at.
E2E_PRIVATE_TMP=$(mktemp -d "${TMPDIR:-/tmp}/huevane-ns.XXXXXX") || exit 1
chmod 1777 "$E2E_PRIVATE_TMP"
export E2E_PRIVATE_TMP
# The namespace's processes end with the script; its parent removes what they left.
unshare --mount --net --propagation private bash "$0" --inside "$script" "$@"
status=$?
if ((status != 0)) && [[ -n "${E2E_KEEP_FAILED:-}" ]]; then
    printf 'private /tmp kept: %s\n' "$E2E_PRIVATE_TMP" >&2
else
    rm -rf "$E2E_PRIVATE_TMP"
fi
exit "$status"
