#!/usr/bin/env bash
# Installs the Debian packages that the given needs call for, and nothing when they are present.
# Usage: scripts/deps.sh build|run|test|bench|package|screenshot|windows|windist ...
set -euo pipefail

# One package a line, so that a change adds or drops a line.
packages_for() {
    case "$1" in
    build)
        echo cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev
        echo libfontconfig-dev
        echo libxcb-damage0-dev libxcb-res0-dev libxcb-xtest0-dev valgrind
        echo libxcb-randr0-dev
        echo libwayland-dev pkgconf
        echo qt6-base-private-dev
        ;;
    run)
        echo fonts-ipafont-gothic
        echo qt6-wayland
        echo wl-clipboard
        ;;
    test)
        echo xvfb openbox xdotool x11-utils imagemagick
        echo xclip
        echo clang-format
        echo weston
        echo desktop-file-utils appstream
        echo man-db
        echo dpkg-dev file
        echo librsvg2-bin icoutils
        echo binutils-mingw-w64-x86-64 gcc-mingw-w64-x86-64
        echo valgrind
        echo sway wtype grim jq
        echo dbus-daemon
        echo xfce4-clipman
        echo xfce4-settings
        echo parcellite
        echo copyq
        echo clipit
        echo diodon
        echo gpaste-2
        echo dbus-bin
        echo dbus-x11
        echo xauth
        echo xwayland
        echo x11-xserver-utils
        echo kwin-wayland
        echo gnome-shell
        echo libadwaita-1-examples
        echo libglib2.0-bin
        echo xfwm4 i3-wm wmctrl
        echo xdg-desktop-portal
        echo xdg-desktop-portal-wlr
        echo xdg-desktop-portal-gtk
        echo pipewire
        echo swaybg
        ;;
    bench)
        echo xvfb openbox valgrind python3 dbus-daemon
        ;;
    package)
        echo lintian
        ;;
    screenshot)
        echo xfwm4
        ;;
    windows)
        echo g++-mingw-w64-x86-64-posix python3
        echo wine wine64 fonts-wine fonts-ipafont-gothic
        echo xvfb openbox xdotool x11-utils xclip imagemagick icoutils
        ;;
    windist)
        echo cmake ninja-build python3
        echo g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
        echo nsis
        echo zip unzip
        echo wine wine64 fonts-wine
        echo xvfb openbox xdotool x11-utils
        echo icoutils
        ;;
    *)
        echo "deps.sh: unknown need '$1' (build, run, test, bench, package, screenshot," \
            "windows or windist)" >&2
        return 2
        ;;
    esac
}

wanted=()
for need in "$@"; do
    read -r -d '' -a list < <(packages_for "$need") || true
    wanted+=("${list[@]}")
done

missing=()
for package in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
    if [[ "$status" != installed ]] && [[ ! " ${missing[*]} " =~ " $package " ]]; then
        missing+=("$package")
    fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
    sudo=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
    sudo=(sudo -n)
elif command -v sudo >/dev/null && [[ -t 0 ]]; then
    sudo=(sudo)
else
    echo "Huevane needs these Debian packages: ${missing[*]}" >&2
    echo "Install them as root: apt-get install ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
