# shellcheck shell=bash
# A home and a fresh Wine prefix of their own in one folder, the prefix's server up until
# prefix_stop: shared by the tests of the Windows downloads and the Windows benchmark (sourced).
# The sourcing script provides `fail MESSAGE`.

# prefix_home DIR: a home in DIR/home. Wine links the prefix's user folders to the home's, and
# nothing of the run reaches the real one.
prefix_home() {
    export HOME=$1/home XDG_DATA_HOME=$1/home/.local/share XDG_CONFIG_HOME=$1/home/.config
    export XDG_CACHE_HOME=$1/home/.cache
    mkdir -p "$HOME"
}

# prefix_start DIR: boots a fresh prefix in DIR/prefix. Its server is started persistent before
# the prefix boots, so that no program meets a server on its way out. Wine's host menu entries
# are not made at all.
prefix_start() {
    export WINEPREFIX=$1/prefix WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    unset WINEARCH WINESERVER WINELOADER
    mkdir -p "$WINEPREFIX"
    (cd "$WINEPREFIX" && wineserver -p)
    timeout 180 wineboot --init >"$1/wineboot.log" 2>&1 ||
        fail "wineboot --init failed: $(tail -n 5 "$1/wineboot.log")"
}

# prefix_stop DIR: ends every process of DIR's prefix, and of no other.
prefix_stop() {
    if [[ ${WINEPREFIX:-} == "$1/prefix" && -d $WINEPREFIX ]]; then
        timeout 20 wineserver -k 2>/dev/null || true
    fi
}
