#!/usr/bin/env bash
# The desktop files as installed under a prefix: the desktop entry and the metainfo pass their
# validators with no error and no warning, they agree with each other on the application id,
# the icon, the binary, the categories and the keywords, and the icon theme finds the icon by
# its name at every installed size.
# Usage: validate.sh PREFIX ICONLOOKUP   (PREFIX as installed, e.g. /usr or $DESTDIR/usr)
set -u -o pipefail
prefix=${1:?installed prefix}
iconlookup=${2:?iconlookup helper}
readonly APP_ID=org.huevane.Huevane

# shellcheck source=tests/harness.sh
source "$(dirname "$0")/../harness.sh"
need_tools desktop-file-validate appstreamcli identify
share=$prefix/share
desktop=$share/applications/$APP_ID.desktop
metainfo=$share/metainfo/$APP_ID.metainfo.xml
[[ -x "$prefix/bin/huevane" ]] || fail "$prefix/bin/huevane is not installed"

check "the desktop entry validates"
[[ -f "$desktop" ]] || fail "$desktop is not installed"
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
# Hints are advice; errors and warnings are not accepted.
grep -v ': hint: ' <<<"$out" | grep -q . && fail "desktop-file-validate: $out"
ok "$desktop"

check "the metainfo validates"
[[ -f "$metainfo" ]] || fail "$metainfo is not installed"
out=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1) || fail "appstreamcli: $out"
grep -qE '^[EW]: ' <<<"$out" && fail "appstreamcli: $out"
ok "$metainfo: $(tail -n 1 <<<"$out")"

# entry KEY: the value of KEY in the desktop entry's main group.
entry() { sed -n "/^\[Desktop Entry\]/,/^\[/s/^$1=//p" "$desktop"; }
# tags TAG: the untranslated texts of every TAG element in the metainfo, one a line.
tags() { grep -v 'xml:lang' "$metainfo" | sed -n "s|.*<$1[^>]*>\([^<]*\)</$1>.*|\1|p"; }

check "entry and metainfo agree"
[[ "$(entry Icon)" == "$APP_ID" ]] || fail "Icon=$(entry Icon), not $APP_ID"
[[ "$(tags id)" == "$APP_ID" ]] || fail "the metainfo id is $(tags id)"
[[ "$(tags launchable)" == "$APP_ID.desktop" ]] || fail "the launchable is $(tags launchable)"
[[ "$(tags binary)" == "$(entry Exec)" ]] || fail "binary $(tags binary) but Exec=$(entry Exec)"
[[ "$(tags name)" == "$(entry Name)" ]] || fail "name $(tags name) but Name=$(entry Name)"
list() { tr ';' '\n' <<<"$1" | grep . | sort; }
[[ "$(tags category | sort)" == "$(list "$(entry Categories)")" ]] ||
    fail "categories $(tags category | xargs) but Categories=$(entry Categories)"
[[ "$(tags keyword | sort)" == "$(list "$(entry Keywords)")" ]] ||
    fail "keywords $(tags keyword | xargs) but Keywords=$(entry Keywords)"
ok "id, launchable, icon, binary, name, categories and keywords"

check "the hicolor icons are installed at every size and found by name"
theme=$share/icons/hicolor
for size in 16 32 48 64 128 256; do
    file=$theme/${size}x${size}/apps/$APP_ID.png
    [[ -f "$file" ]] || fail "$file is not installed"
    got=$(identify -format '%wx%h' "$file")
    [[ "$got" == "${size}x${size}" ]] || fail "$file is $got"
done
grep -q '<svg' "$theme/scalable/apps/$APP_ID.svg" 2>/dev/null ||
    fail "$theme/scalable/apps/$APP_ID.svg is not an installed SVG"
# The theme's index.theme comes from the system; the installed prefix is searched first.
runtime=$(mktemp -d "${TMPDIR:-/tmp}/huevane-runtime.XXXXXX") || fail "cannot make a scratch dir"
trap 'rm -rf "$runtime"' EXIT
found=$(XDG_DATA_DIRS="$share:/usr/share" XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=offscreen \
    "$iconlookup" "$APP_ID" 2>"$runtime/err") ||
    fail "the icon theme does not find $APP_ID: $(cat "$runtime/err")"
for size in 16 32 48 64 128 256; do
    grep -qx "${size}x${size}" <<<"$found" ||
        fail "the icon theme finds $APP_ID only at $(xargs <<<"$found")"
done
ok "PNGs at 16 to 256 and the SVG; the theme lookup finds $(xargs <<<"$found")"
printf 'PASS\n'
