#!/usr/bin/env bash
# Builds the Debian package with CPack, has lintian check it (no error, no warning) and proves
# it on this machine: installs it with apt-get,
# validates the installed desktop files, starts the installed /usr/bin/huevane under Xvfb and
# checks its window, checks that the icon theme finds the installed icon by name, then purges
# the package and checks that none of its files is left. The package is installed only while
# this script runs; on any failure it is purged all the same.
# Beside the package it writes SHA256SUMS, its hash to publish with it.
# Usage: scripts/package.sh [--make-only] [PRESET]   (PRESET, else $HUEVANE_PRESET, else default)
#   Needs root. When huevane is installed already, it stops before it installs or builds anything.
#   --make-only  builds and makes the package and its SHA256SUMS, and stops there: no lintian,
#                no install, no root needed (scripts/reproducible.sh)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
make_only=false
if [[ ${1:-} == --make-only ]]; then
    make_only=true
    shift
fi
preset=${1:-${HUEVANE_PRESET:-default}}
build=$root/build/$preset
readonly PACKAGE=huevane APP_ID=org.huevane.Huevane

say() { printf 'package.sh: %s\n' "$*"; }
fail() {
    printf 'package.sh: FAIL: %s\n' "$*" >&2
    exit 1
}
if ! $make_only; then
    [[ $(id -u) -eq 0 ]] || fail "installing the package needs root"
fi

# Installed, half-installed or with its configuration files left: dpkg knows of it.
is_installed() {
    local status
    status=$(dpkg-query -W -f='${db:Status-Status}' "$PACKAGE" 2>/dev/null) || return 1
    [[ -n "$status" && "$status" != not-installed ]]
}
# Someone's own installation is not ours to replace or remove; checked before the first
# package is installed, so that the script stops without touching anything.
if $make_only; then
    scripts/deps.sh build
else
    is_installed && fail "$PACKAGE is installed already; purge it first (apt-get purge $PACKAGE)"
    [[ -e /usr/bin/huevane ]] &&
        fail "/usr/bin/huevane exists outside the package; remove it first"
    scripts/deps.sh build run test package
fi

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"

say "building the package"
rm -rf "$build/package"
# CPack gives the package's own parts (debian-binary, control.tar, data.tar) the modes the umask
# leaves them: one umask, so that the same sources make the same bytes.
umask 022
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$build/package" >"$build/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$build/cpack.log")"
debs=("$build/package"/*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}
# Every member carries the time of the last commit (cmake/cpack-project.cmake), so the same
# sources make the same package, and its hash can be published.
(cd "$build/package" && sha256sum "$(basename "$deb")" >SHA256SUMS)
say "$(basename "$deb"), $(stat -c %s "$deb") bytes," \
    "sha256 $(cut -d' ' -f1 "$build/package/SHA256SUMS")"
$make_only && exit 0

# lintian would rather not run as root: it reads a copy where nobody can read it.
say "lintian"
lint=$(mktemp -d /tmp/huevane-lintian.XXXXXX)
chmod 0755 "$lint"
cp "$deb" "$lint/"
lint_status=0
setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/nonexistent \
    lintian --display-info --fail-on error,warning "$lint/$(basename "$deb")" >"$build/lintian.log" 2>&1 ||
    lint_status=$?
rm -rf "$lint"
sed 's/^/    /' "$build/lintian.log"
[[ $lint_status -eq 0 ]] || fail "lintian reports an error or a warning (above)"

field() { dpkg-deb -f "$deb" "$1"; }
say "$(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"
dpkg-deb -f "$deb" Package Version Section Maintainer Depends Recommends | sed 's/^/    /'
[[ "$(field Package)" == "$PACKAGE" ]] || fail "the package is named $(field Package)"
version=$(sed -n 's/^project(huevane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[[ "$(field Version)" == "$version" ]] || fail "version $(field Version), project $version"
for need in libqt6widgets6 libc6 fonts-ipafont-gothic qt6-wayland; do
    [[ ", $(field Depends)," == *", $need "* || ", $(field Depends)," == *", $need,"* ]] ||
        fail "Depends lacks $need: $(field Depends)"
done
[[ -n "$(field Recommends)" ]] || fail "no Recommends"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|; s|/$||' | grep . >"$build/package/contents"

# The directories of the package that exist now: they are the system's and stay after a purge.
existing_dirs=$build/package/existing-dirs
while read -r path; do
    [[ -d "$path" ]] && printf '%s\n' "$path"
done <"$build/package/contents" >"$existing_dirs"

# apt reads the file as its unprivileged user: it gets a copy where that user can read it.
stage=$(mktemp -d /tmp/huevane-deb.XXXXXX)
chmod 0755 "$stage"
cp "$deb" "$stage/"
installed=
cleanup() {
    local status=$?
    if [[ -n "$installed" ]] && is_installed; then
        say "purging $PACKAGE after a failure"
        apt-get -o DPkg::Lock::Timeout=600 purge -y -qq "$PACKAGE" >/dev/null 2>&1 || true
    fi
    rm -rf "$stage"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

say "installing with apt-get"
installed=yes
# Recommends stay out: what this script installs, its purge must take away again.
apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends \
    "$stage/$(basename "$deb")" >"$build/package/apt-install.log" 2>&1 ||
    fail "apt-get install: $(cat "$build/package/apt-install.log")"
is_installed || fail "$PACKAGE is not installed after apt-get install"
[[ "$(dpkg-query -S /usr/bin/huevane)" == "$PACKAGE: /usr/bin/huevane" ]] ||
    fail "/usr/bin/huevane does not belong to $PACKAGE"
dpkg-query -L "$PACKAGE" | grep -vx '/\.' >"$build/package/files"
say "installed $(wc -l <"$build/package/files") paths:"
while read -r path; do
    [[ -f "$path" ]] && printf '    %8d  %s\n' "$(stat -c %s "$path")" "$path"
done <"$build/package/files"

[[ "$(man -w huevane 2>&1)" == /usr/share/man/man1/huevane.1.gz ]] ||
    fail "man does not find huevane(1): $(man -w huevane 2>&1)"
say "man -w huevane: /usr/share/man/man1/huevane.1.gz"
bash tests/e2e/validate.sh /usr "$build/tests/e2e/e2e_iconlookup"
bash tests/e2e/desktop_entry.sh /usr/bin/huevane "/usr/share/applications/$APP_ID.desktop"

say "purging"
apt-get -o DPkg::Lock::Timeout=600 purge -y -qq "$PACKAGE" >"$build/package/apt-purge.log" 2>&1 ||
    fail "apt-get purge: $(cat "$build/package/apt-purge.log")"
installed=
is_installed && fail "$PACKAGE is still known to dpkg after the purge"
left=()
while read -r path; do
    [[ -e "$path" || -L "$path" ]] || continue
    # A directory that was there before the install is the system's, not a leftover.
    [[ -d "$path" ]] && grep -qxF "$path" "$existing_dirs" && continue
    left+=("$path")
done <"$build/package/files"
[[ ${#left[@]} -eq 0 ]] || fail "left after the purge: ${left[*]}"
say "purged: none of its $(wc -l <"$build/package/files") paths is left"
say "PASS"
