# shellcheck shell=bash
# Shared by the tests of the Windows downloads (dist_zip.sh, dist_installer.sh): a private X
# display with a window manager, a fresh Wine prefix whose server stays up for the whole run, and
# the few steps every test takes with Huevane's window. Sourced, not run.
#
# Every wait has a bound and says what it waited for when the bound passes.

set -Eeuo pipefail
# Listings sort and compare byte by byte, whatever the caller's locale.
export LC_ALL=C

dist_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=tests/harness.sh
source "$dist_root/tests/harness.sh"
# shellcheck source=tests/xsession.sh
source "$dist_root/tests/xsession.sh"
# shellcheck source=tests/win32/prefix.sh
source "$dist_root/tests/win32/prefix.sh"
dist_name=$(basename "$0" .sh)
package_dir=${1:-$dist_root/build/windows/package}
version=$(sed -n 's/^project(huevane VERSION \([0-9.]*\).*/\1/p' "$dist_root/CMakeLists.txt")
zip_file=$package_dir/huevane-$version-win64.zip
setup_file=$package_dir/huevane-$version-win64-setup.exe

HARNESS_TAG=$dist_name HARNESS_DEPS=windist
need_tools wine wineserver Xvfb openbox xdotool xwininfo xprop unzip wrestool icotool
[[ -f $zip_file && -f $setup_file ]] ||
    fail "no $zip_file or $setup_file: run scripts/package-windows.sh first"

work=$(mktemp -d "${TMPDIR:-/tmp}/huevane-$dist_name.XXXXXX")
cleanup() {
    prefix_stop "$work"
    xsession_stop
    rm -rf "$work"
}
trap cleanup EXIT
# A step that fails without a word of its own still says which it was.
on_error() { fail "line $2 of $(basename "$3"): $4 (status $1)"; }
trap 'on_error $? $LINENO "${BASH_SOURCE[0]}" "$BASH_COMMAND"' ERR

# A home of its own; Wine's host menu entries are not made at all: the test looks at the Start
# menu itself.
prefix_home "$work"

# A display of our own with openbox: Wine's windows get their title bar, and Alt+F4 works.
start_display() { xsession_start --wm "$work/x"; }

# A fresh prefix in the work folder, and the user folder Windows programs see in it.
start_prefix() {
    prefix_start "$work"
    windows_home=$(wine cmd /c 'echo %USERPROFILE%' 2>/dev/null | tr -d '\r')
    [[ $windows_home == C:\\* ]] || fail "cannot read the prefix's user folder ('$windows_home')"
}

# The Unix path of a Windows path of the prefix; fails, with what winepath said, when it gives
# none.
unix_path() {
    local path status=0
    path=$(winepath -u "$1" 2>"$work/winepath.err" | tr -d '\r') || status=$?
    [[ -n $path ]] || fail "winepath -u gave no path for $1 (status $status):" \
        "$(tail -n 3 "$work/winepath.err")"
    realpath -m "$path"
}

# settled SINCE WHAT: waits until every Wine process of the prefix that is not in SINCE (what
# prefix_pids printed before WHAT ran) has ended, but for Wine's own programs, which stay for
# the session once started (services, devices, the desktop). An installer's last writes may be
# made by a process it started, and a path read before they are done is read from a prefix
# half-written; the bound says what was still running.
prefix_pids() { prefix_process '' | sort; }
settled() {
    local since=$1 what=$2 deadline=$((SECONDS + 60)) left pid command
    local wine='^([a-z]:\\|([^ ]*/)?wine)'
    local resident='^(([^ ]*/)?wineserver[0-9]* |c:\\windows\\system32\\'
    resident+='(services|winedevice|plugplay|explorer|svchost|rpcss|conhost)\.exe)'
    while :; do
        left=
        for pid in $(comm -13 <(printf '%s\n' "$since") <(prefix_pids)); do
            command=$(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline" || true)
            grep -qiE "$wine" <<<"$command" || continue
            grep -qiE "$resident" <<<"$command" && continue
            left+=" $pid ($command)"
        done
        [[ -z $left ]] && return 0
        ((SECONDS < deadline)) || fail "processes of $what still run after 60 s:$left"
        sleep 0.1
    done
}

# wait_window PID: waits until the process shows Huevane's main window, mapped, with the
# designed client area; prints its X id. A failure report also says "Huevane", so the size is
# what tells the two apart.
wait_window() {
    local pid=$1 deadline=$((SECONDS + 30)) id size
    while ((SECONDS < deadline)); do
        kill -0 "$pid" 2>/dev/null || fail "the program (pid $pid) ended before showing its window"
        for id in $(xdotool search --onlyvisible --name '^Huevane$' 2>/dev/null || true); do
            [[ $(xdotool getwindowpid "$id" 2>/dev/null || true) == "$pid" ]] || continue
            size=$(window_size "$id")
            [[ $size == 458x240 ]] ||
                fail "the window of pid $pid is $size, not 458x240 (a failure report?)"
            echo "$id"
            return 0
        done
        sleep 0.1
    done
    fail "no Huevane window from pid $pid within 30 s"
}

# wait_process TEXT: the pid of the first process of this prefix whose command line holds TEXT.
wait_process() {
    local deadline=$((SECONDS + 30)) pid
    while ((SECONDS < deadline)); do
        pid=$(prefix_process "$1" | head -n 1)
        [[ -n $pid ]] && echo "$pid" && return 0
        sleep 0.1
    done
    fail "no process of '$1' within 30 s"
}

# wait_exit PID SECONDS: true once the process has ended, false when the bound passed first.
wait_exit() { timeout "$2" tail --pid="$1" -s 0.1 -f /dev/null 2>/dev/null; }

# The program says on Wine's debug channel when its window has become active (wine_debug
# below turns the channel on), and keys are sent only after that: a key sent earlier is lost.
wine_debug=-all,+debugstr
wait_active() {
    local log=$1 deadline=$((SECONDS + 15))
    while ((SECONDS < deadline)); do
        grep -q 'huevane: active' "$log" 2>/dev/null && return 0
        sleep 0.05
    done
    say "the window did not say it was active within 15 s; closing it all the same"
}

# The window manager has made the window the active one (keys go to it); asked again every
# second, since a request made while the window was still being mapped can go unanswered.
wait_focused() {
    local id=$1 deadline=$((SECONDS + 15)) asked=0
    while ((SECONDS < deadline)); do
        [[ $(xdotool getactivewindow 2>/dev/null || true) == "$id" ]] && return 0
        if ((SECONDS >= asked)); then
            xdotool windowactivate "$id" >/dev/null 2>&1 || true
            asked=$((SECONDS + 1))
        fi
        sleep 0.05
    done
    say "the window manager did not make the window active within 15 s; pressing keys anyway"
}

# close_window ID PID LOG: asks the window to close as a user does (Alt+F4 once it is active)
# and waits for the process to end. A key lost on the way is pressed once more, and said.
close_window() {
    local id=$1 pid=$2 log=$3 attempt
    wait_focused "$id"
    wait_active "$log"
    for attempt in 1 2; do
        xdotool key alt+F4
        wait_exit "$pid" 10 && return 0
        say "no exit 10 s after Alt+F4 (attempt $attempt)"
        wait_focused "$id"
    done
    fail "pid $pid did not end after two Alt+F4"
}

# The processes of this prefix whose command line holds the given text.
prefix_process() {
    local proc
    for proc in /proc/[0-9]*; do
        tr '\0' '\n' 2>/dev/null <"$proc/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
        tr '\0' ' ' 2>/dev/null <"$proc/cmdline" | grep -qF -- "$1" && basename "$proc"
    done
    return 0
}
