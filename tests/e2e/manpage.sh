#!/usr/bin/env bash
# huevane(1) formats without a single warning from man and groff, its NAME line is one that
# whatis and apropos can index, and the gzipped copy that is installed is this page.
# Usage: manpage.sh PAGE INSTALLED_GZ
set -u -o pipefail
page=${1:?manual page}
gz=${2:?gzipped copy}

# shellcheck source=tests/harness.sh
source "$(dirname "$0")/../harness.sh"
need_tools man lexgrog groff
work=$(mktemp -d "${TMPDIR:-/tmp}/huevane-man.XXXXXX") || fail "cannot make a scratch directory"
trap 'rm -rf "$work"' EXIT

# Both exit 0 on a warning: what they print is the verdict. Narrow and wide terminals break
# lines differently, and a line that cannot be broken warns only at some widths.
for width in 60 80 120; do
    MANWIDTH=$width LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" \
        >/dev/null 2>"$work/man.err" || fail "man -l $page failed: $(cat "$work/man.err")"
    [[ -s "$work/man.err" ]] && fail "man warns at width $width: $(cat "$work/man.err")"
done
groff -man -ww -z "$page" 2>"$work/groff.err" || fail "groff failed: $(cat "$work/groff.err")"
[[ -s "$work/groff.err" ]] && fail "groff warns: $(cat "$work/groff.err")"
printf '  ok: man (widths 60, 80, 120) and groff -ww format it without a warning\n'

whatis=$(lexgrog "$page") || fail "lexgrog cannot read the NAME section: $whatis"
[[ "$whatis" == *'"huevane - '?* ]] || fail "NAME does not name huevane: $whatis"
printf '  ok: %s\n' "$whatis"

gzip -t "$gz" 2>/dev/null || fail "$gz is not gzip data"
gzip -dc "$gz" | cmp -s - "$page" || fail "$gz is not $page: rebuild"
printf 'PASS\n'
