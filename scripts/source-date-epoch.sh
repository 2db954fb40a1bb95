#!/usr/bin/env bash
# Prints the time every download of this source carries, in seconds since 1970: $SOURCE_DATE_EPOCH
# when it is set, else the time of the last commit, as Debian's tools take it from the
# changelog. A build stamped with the time it ran could never be made again bit for bit.
# Usage: scripts/source-date-epoch.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [[ -n ${SOURCE_DATE_EPOCH:-} ]]; then
    [[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]] || {
        echo "source-date-epoch.sh: SOURCE_DATE_EPOCH is '$SOURCE_DATE_EPOCH', not a number" >&2
        exit 1
    }
    echo "$SOURCE_DATE_EPOCH"
    exit 0
fi
# A checkout owned by another user (CI's, as root) is read all the same: only its log is read.
if ! epoch=$(git -c safe.directory="$root" -C "$root" log -1 --format=%ct 2>/dev/null) ||
    [[ ! $epoch =~ ^[0-9]+$ ]]; then
    echo "source-date-epoch.sh: no SOURCE_DATE_EPOCH and no commit in $root to take it from" >&2
    exit 1
fi
echo "$epoch"
