# Shared by the end-to-end scripts (sourced, not run): a private X server with openbox, the
# program's window, the screen's pixels, the clipboard, and cleanup of every process a script
# started, also when it fails half-way.
#
# Every wait polls a condition against a deadline, so a loaded machine running several of these
# scripts at once only makes them slower. A fixed sleep appears only where a script holds a
# button down or watches that nothing changes.

set -u -o pipefail
# shellcheck source=tests/harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../harness.sh"
# shellcheck source=tests/xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/../xsession.sh"
XSESSION_SPAWN=spawn

readonly E2E_SKIP=$HARNESS_SKIP
# Seconds any single condition may take to come true.
E2E_DEADLINE=${E2E_DEADLINE:-20}
WAIT_DEADLINE=$E2E_DEADLINE
# The screen's size; a script that needs a larger one sets these before it sources this file.
readonly SCREEN_W=${E2E_SCREEN_W:-1024} SCREEN_H=${E2E_SCREEN_H:-768}

WORK=
APP_PID=
APP_WIN=
APP_FRAME=
CLIENT_X=
CLIENT_Y=

# What a failure adds: the program's own words.
harness_fail_context() {
    if [[ -n "$WORK" && -s "$WORK/app.err" ]]; then
        printf -- '--- stderr of huevane:\n'
        cat "$WORK/app.err"
    elif [[ -n "$WORK" && -s "$WORK/app.trace" ]]; then
        # A Wayland protocol trace: only what is not a protocol line says what went wrong.
        printf -- '--- stderr of huevane, without its protocol trace:\n'
        grep -v '^\[ *[0-9]*\.[0-9]*\] ' "$WORK/app.trace"
    fi
}

# e2e_begin BINARY: checks the binary, makes the scratch directory and sets a plain, private
# environment, so that neither the developer's desktop nor another script's server leaks in.
e2e_begin() {
    HUEVANE=${1:-}
    [[ -n "$HUEVANE" && -x "$HUEVANE" ]] || fail "no huevane binary given or not executable: '${HUEVANE}'"
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/huevane-e2e.XXXXXX") || fail "cannot make a scratch directory"
    trap e2e_cleanup EXIT
    # Without a trap of its own a signal would end the script without cleaning up.
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 141' PIPE
    trap 'exit 143' TERM
    mkdir -p "$WORK/runtime" "$WORK/config"
    chmod 0700 "$WORK/runtime"
    WAIT_NOTE=$WORK/.waiting
    : >"$WAIT_NOTE"
    e2e_watchdog
    export XDG_RUNTIME_DIR="$WORK/runtime" XDG_CONFIG_HOME="$WORK/config"
    export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
    unset WAYLAND_DISPLAY SESSION_MANAGER QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE \
        QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_AUTO_SCREEN_SCALE_FACTOR QT_FONT_DPI \
        XDG_CURRENT_DESKTOP DESKTOP_SESSION XDG_SESSION_TYPE
}

# Every wait has a bound, but a check inside one may block (a client of a server that stopped
# answering, a read from a pipe nobody writes), and so may a step outside any wait. A watchdog
# beside the script ends it, by the same path as a failure (its cleanup runs), once a check
# has blocked E2E_BLOCKED_GRACE seconds past its wait's deadline, or once the script has run
# for E2E_TEST_TIMEOUT (CTest's limit for it) less E2E_TEST_MARGIN: the test then ends by its
# own bound, with a line saying what it waited for and what was running, rather than being
# killed by CTest with nothing said.
E2E_BLOCKED_GRACE=${E2E_BLOCKED_GRACE:-30}
E2E_TEST_MARGIN=${E2E_TEST_MARGIN:-20}
E2E_WATCHDOG=
e2e_watchdog() {
    local script=$$ limit=
    [[ -n "${E2E_TEST_TIMEOUT:-}" ]] && limit=$((E2E_TEST_TIMEOUT - E2E_TEST_MARGIN))
    (
        trap - EXIT HUP INT PIPE TERM
        # The script's stdin is not ours to read.
        exec </dev/null
        me=$BASHPID
        end=$((EPOCHSECONDS + ${limit:-0})) why=
        while [[ -z $why ]]; do
            # A watchdog's period, not a wait on the machine: the script's own waits poll.
            sleep 1 >/dev/null 2>&1
            kill -0 "$script" 2>/dev/null || exit 0
            due='' what=''
            { read -r due what <"$WAIT_NOTE"; } 2>/dev/null
            if [[ -n $limit ]] && ((EPOCHSECONDS >= end)); then
                why="the test ran ${limit}s, its own bound ($E2E_TEST_MARGIN s inside CTest's)"
            elif [[ -n $due ]] && ((EPOCHSECONDS >= due + E2E_BLOCKED_GRACE)); then
                why="a check has blocked $((EPOCHSECONDS - due))s past its wait's deadline"
            fi
        done
        printf 'FAIL: %s; waiting for: %s\n' "$why" \
            "${what:-nothing (a step outside any wait)}" >&2
        printf -- '--- running (pid, seconds, command):\n' >&2
        e2e_tree "$script" "$me" | xargs -r ps -o pid=,etimes=,args= -p >&2
        # The script runs its trap only once the command it waits on has ended, and a command
        # substitution only once every writer of its pipe has: everything below it goes.
        # shellcheck disable=SC2046
        kill -TERM "$script" $(e2e_tree "$script" "$me") 2>/dev/null
        for ((i = 0; i < 50; i++)); do
            kill -0 "$script" 2>/dev/null || exit 0
            sleep 0.1
        done
        # shellcheck disable=SC2046
        kill -KILL $(e2e_tree "$script" "$me") 2>/dev/null
        # The cleanup's own waits are bounded (a few seconds): then the script itself goes.
        for ((i = 0; i < 150; i++)); do
            kill -0 "$script" 2>/dev/null || exit 0
            sleep 0.1
        done
        printf 'FAIL: the script did not end after SIGTERM; killing it\n' >&2
        kill -KILL "$script" 2>/dev/null
    ) &
    E2E_WATCHDOG=$!
}
# e2e_tree PID SKIP: the descendants of PID, without SKIP and its own.
e2e_tree() {
    ps -e -o pid=,ppid= | awk -v top="$1" -v skip="$2" '
        { kids[$2] = kids[$2] " " $1 }
        END {
            todo = kids[top]
            while (todo != "") {
                n = split(todo, list, " ")
                todo = ""
                for (i = 1; i <= n; i++) {
                    if (list[i] == skip) continue
                    print list[i]
                    todo = todo " " kids[list[i]]
                }
            }
        }'
}

# processes_in NAME=VALUE [--any-arguments] WORDS...: processes whose environment holds that
# entry and whose command line, with the program reduced to its base name, is exactly WORDS (or,
# with --any-arguments, starts with them). A keeper is not our child (it runs in a session of
# its own), so only its environment ties it to this script. Scripts in network namespaces of
# their own (own_displays.sh) use the same display numbers, so a process counts only in ours.
processes_in() {
    local entry=$1 any=false dir pid args line want
    shift
    [[ ${1:-} == --any-arguments ]] && { any=true; shift; }
    want="$*"
    [[ -n "${entry#*=}" ]] || return 0
    for dir in /proc/[0-9]*; do
        pid=${dir#/proc/}
        [[ "$dir/ns/net" -ef /proc/$$/ns/net ]] || continue
        tr '\0' '\n' 2>/dev/null <"$dir/environ" | grep -qxF "$entry" || continue
        mapfile -d '' -t args 2>/dev/null <"$dir/cmdline" || continue
        [[ ${#args[@]} -gt 0 ]] || continue
        args[0]=${args[0]##*/}
        line="${args[*]}"
        if [[ "$line" == "$want" ]] || { $any && [[ "$line" == "$want "* ]]; }; then
            printf '%s\n' "$pid"
        fi
    done
    return 0
}

# display_processes WORDS...: processes_in for clients of our X server.
display_processes() { processes_in "DISPLAY=${DISPLAY:-}" "$@"; }

# The program's keeper on our display, whatever clipboard date it was given.
keeper_pids() { processes_in "DISPLAY=${DISPLAY:-}" --any-arguments huevane-keeper; }

# wayland_processes WORDS...: processes_in for clients of our Wayland compositor.
wayland_processes() { processes_in "WAYLAND_DISPLAY=${WAYLAND_DISPLAY:-}" "$@"; }

# The program's Wayland keeper: the wl-copy it leaves serving its last code after it has ended.
wayland_keeper_pids() { wayland_processes wl-copy --type 'text/plain;charset=utf-8'; }

# keepers_on X_DISPLAY: the program's keepers on a compositor: its X keeper on the compositor's
# Xwayland and its Wayland keeper.
keepers_on() {
    processes_in "DISPLAY=$1" --any-arguments huevane-keeper
    wayland_keeper_pids
}
# end_keepers X_DISPLAY: ends them, so that the next case starts with none.
end_keepers() {
    local pid
    for pid in $(keepers_on "$1"); do
        kill "$pid" 2>/dev/null
    done
}

e2e_cleanup() {
    local status=$? pid
    trap - EXIT HUP INT PIPE TERM
    if [[ -n "$E2E_WATCHDOG" ]]; then
        kill "$E2E_WATCHDOG" 2>/dev/null
        wait "$E2E_WATCHDOG" 2>/dev/null
    fi
    # xclip instances and the program's keeper on our display first, while the server is still
    # there for them to let go of.
    if [[ -n "${DISPLAY:-}" && -n "$WORK" ]]; then
        for pid in $(keeper_pids) \
            $(display_processes xclip -selection clipboard -i) \
            $(display_processes xclip -selection clipboard -t image/png -i); do
            kill "$pid" 2>/dev/null
        done
    fi
    # Likewise the keeper on our Wayland compositor, before the compositor goes.
    if [[ -n "${WAYLAND_DISPLAY:-}" && -n "$WORK" && "$WAYLAND_DISPLAY" == "$WORK"/* ]]; then
        for pid in $(wayland_keeper_pids); do
            kill "$pid" 2>/dev/null
        done
    fi
    stop_spawned 5
    if [[ -n "$WORK" ]]; then
        if [[ $status -ne 0 && $status -ne $E2E_SKIP && -n "${E2E_KEEP_FAILED:-}" ]]; then
            printf 'scratch directory kept: %s\n' "$WORK" >&2
        else
            rm -rf "$WORK"
        fi
    fi
    exit "$status"
}

# Starts Xvfb on a display number nobody uses (the server picks it) and openbox on it.
start_x() {
    need_tools Xvfb openbox xprop xwininfo xdotool
    xsession_start --wm --screen "${SCREEN_W}x${SCREEN_H}x24" "$WORK" -noreset
    say "X server $DISPLAY with openbox is up"
}

# wait_app_window: waits until the program running as APP_PID has mapped its window, and sets
# APP_WIN; fails with what it printed if it ends first.
wait_app_window() {
    APP_WIN=
    app_window_mapped() {
        app_exited &&
            fail "huevane exited during start-up with status $APP_STATUS: $(cat "$WORK/app.err")"
        APP_WIN=$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | head -n 1)
        [[ -n "$APP_WIN" ]]
    }
    wait_for "huevane's window to be mapped" app_window_mapped
}

# launch_app [ARGS...]: starts the program and waits until its window is mapped. Sets APP_PID
# and APP_WIN.
launch_app() {
    : >"$WORK/app.err"
    spawn "$HUEVANE" "$@" >"$WORK/app.out" 2>"$WORK/app.err"
    APP_PID=$!
    APP_STATUS=
    wait_app_window
}

# start_app [ARGS...]: launch_app, then waits until openbox has framed the window and given it
# the focus. Sets APP_PID, APP_WIN, APP_FRAME, CLIENT_X and CLIENT_Y.
start_app() {
    launch_app "$@"
    framed() { xprop -id "$APP_WIN" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '='; }
    wait_for "openbox to frame the window" framed
    frame_of "$APP_WIN"
    wait_for "the window to be active" is_active
    read -r CLIENT_X CLIENT_Y < <(window_origin "$APP_WIN")
    say "huevane (pid $APP_PID) window $(printf '0x%x' "$APP_WIN") in frame $APP_FRAME at client ($CLIENT_X,$CLIENT_Y)"
}

is_active() { [[ "$(xdotool getactivewindow 2>/dev/null)" == "$APP_WIN" ]]; }


# Sets APP_FRAME to the window manager's frame: the ancestor of the client window that is a
# child of the root.
frame_of() {
    local window=$1 root parent
    while :; do
        read -r root parent < <(xwininfo -children -id "$window" |
            awk '/Root window id:/{r=$4} /Parent window id:/{p=$4} END{print r, p}')
        [[ -n "$parent" ]] || fail "cannot find the parent of window $window"
        if [[ $((parent)) -eq $((root)) ]]; then
            APP_FRAME=$window
            return
        fi
        window=$parent
    done
}

# app_exited (APP_PID, APP_STATUS) is tests/harness.sh's.

# Closes the window the way a user does: Alt+F4, which openbox turns into WM_DELETE_WINDOW.
# CLOSE_PRESSED_AT holds $EPOCHREALTIME of the press the window took.
close_by_wm() {
    wait_for "the window to be active before Alt+F4" activate
    CLOSE_PRESSED_AT=$EPOCHREALTIME
    xdotool key alt+F4
    # On a loaded machine openbox now and then drops the key (the program is idle in its event
    # loop with its window mapped, as describe_hang shows). One more press, said out loud, so
    # that a program which ignores close requests still fails.
    local deadline=$((SECONDS + 5))
    while ((SECONDS < deadline)) && ! app_exited && window_mapped "$APP_WIN"; do
        sleep 0.1
    done
    if ! app_exited && window_mapped "$APP_WIN"; then
        say "  note: the window took no Alt+F4 within 5 s; pressing it once more"
        wait_for "the window to be active before Alt+F4" activate
        CLOSE_PRESSED_AT=$EPOCHREALTIME
        xdotool key alt+F4
    fi
}
window_mapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
activate() {
    xdotool windowactivate "$APP_WIN" >/dev/null 2>&1
    is_active
}

# close_and_time: closes the window by the window manager and sets CLOSING_MS to the time from
# the press the window took until the process ended with status 0.
close_and_time() {
    close_by_wm
    expect_exit 0 "$E2E_DEADLINE"
    CLOSING_MS=$(ms_since "$CLOSE_PRESSED_AT")
}

# term_and_time: ends the program by SIGTERM and sets CLOSING_MS to the time from the signal
# until the process ended with status 0.
term_and_time() {
    local started=$EPOCHREALTIME
    kill -TERM "$APP_PID"
    expect_exit 0 "$E2E_DEADLINE"
    CLOSING_MS=$(ms_since "$started")
}

# expect_quiet FILE: the program complained of nothing in what it wrote to FILE.
expect_quiet() {
    if grep -qiE 'error|fail|fatal|abort|crash|segmentation|critical|warning|could not' "$1"; then
        fail "huevane's stderr: $(cat "$1")"
    fi
}

# expect_quiet_trace: likewise for app.trace, a native client's output with its protocol trace;
# only what is not a protocol line is the program's own, and goes to app.err.
expect_quiet_trace() {
    grep -v '^\[ *[0-9]*\.[0-9]*\] ' "$WORK/app.trace" >"$WORK/app.err" || true
    expect_quiet "$WORK/app.err"
}

# start_compositor_client x11|wayland XWAYLAND_DISPLAY: starts the program as an X client of the
# compositor's Xwayland, or natively with its Wayland requests traced; what it writes goes to
# app.trace either way. Sets APP_PID.
start_compositor_client() {
    : >"$WORK/app.trace"
    if [[ $1 == x11 ]]; then
        DISPLAY=$2 QT_QPA_PLATFORM=xcb spawn "$HUEVANE" >"$WORK/app.out" 2>"$WORK/app.trace"
    else
        WAYLAND_DEBUG=client QT_QPA_PLATFORM=wayland spawn "$HUEVANE" >"$WORK/app.out" \
            2>"$WORK/app.trace"
    fi
    APP_PID=$!
    APP_STATUS=
}

# What a program that will not end is doing: whether its window is still there, and where each
# of its threads waits.
describe_hang() {
    if [[ -n "$APP_WIN" ]]; then
        xwininfo -id "$APP_WIN" 2>&1 | grep -E 'Map State|error' >&2
    fi
    if command -v gdb >/dev/null 2>&1; then
        timeout -k 5 30 gdb -p "$APP_PID" -batch -ex 'thread apply all bt' 2>/dev/null |
            grep -E '^(Thread|#)' >&2
    fi
}

# expect_exit STATUS SECONDS: the program ends with STATUS within SECONDS.
expect_exit() {
    local want=$1 limit=$2 deadline=$((SECONDS + $2))
    until app_exited; do
        ((SECONDS < deadline)) || { describe_hang; fail "huevane is still running ${limit}s after it was closed"; }
        # Finely, since the time it took to end is measured from here.
        sleep 0.01
    done
    [[ "$APP_STATUS" == "$want" ]] || fail "huevane exited with status $APP_STATUS, expected $want"
}

# --- Screen ---------------------------------------------------------------------------------

# Grabs the whole screen as raw 8-bit RGB; pixels are then read from that one grab.
shoot() {
    need_tools import
    import -silent -window root -depth 8 "rgb:$WORK/screen.rgb" 2>"$WORK/import.log" ||
        fail "screenshot failed: $(cat "$WORK/import.log")"
}

# pixel X Y: "R G B" of a screen pixel in the last grab (SHOT_W pixels a row, the screen's
# width unless a grab says otherwise).
pixel() {
    od -An -tu1 -j $((($2 * ${SHOT_W:-$SCREEN_W} + $1) * 3)) -N3 "$WORK/screen.rgb" | xargs
}

# client_pixel X Y: the same, relative to the window's client area.
client_pixel() { pixel $((CLIENT_X + $1)) $((CLIENT_Y + $2)); }

# client_region W H X Y: a checksum of that part of the client area in the last grab.
client_region() {
    convert -size "${SCREEN_W}x${SCREEN_H}" -depth 8 "rgb:$WORK/screen.rgb" \
        -crop "${1}x${2}+$((CLIENT_X + $3))+$((CLIENT_Y + $4))" +repage -depth 8 rgb:- |
        md5sum | cut -d' ' -f1
}

# wait_client_pixel X Y "R G B" DESCRIPTION: grabs until the pixel shows the colour; by
# E2E_SHOOT when set (wl_shoot on a Wayland compositor), by shoot otherwise.
wait_client_pixel() {
    local x=$1 y=$2 want=$3 what=$4 got deadline=$((SECONDS + E2E_DEADLINE))
    while :; do
        "${E2E_SHOOT:-shoot}"
        got=$(client_pixel "$x" "$y")
        [[ "$got" == "$want" ]] && return 0
        ((SECONDS < deadline)) || fail "$what: pixel ($x,$y) is rgb($got), expected rgb($want)"
        sleep 0.1
    done
}

# count_colour W H X Y "R G B": how many pixels of that part of the client area have the colour,
# in the last grab.
count_colour() {
    convert -size "${SCREEN_W}x${SCREEN_H}" -depth 8 "rgb:$WORK/screen.rgb" \
        -crop "${1}x${2}+$((CLIENT_X + $3))+$((CLIENT_Y + $4))" +repage -depth 8 txt:- |
        grep -c ": ($(tr ' ' ',' <<<"$5"))" || true
}

# --- Input ----------------------------------------------------------------------------------

# pointer_to X Y: moves the pointer to that screen position. (xdotool's own --sync waits many
# seconds when the pointer is already there.)
pointer_to() {
    local x=$1 y=$2
    xdotool mousemove "$x" "$y"
    pointer_at() { [[ "$(xdotool getmouselocation 2>/dev/null)" == "x:$x y:$y "* ]]; }
    wait_for "the pointer to reach ($x,$y)" pointer_at
}

# click_client X Y [BUTTON]: a press and release there (left button unless told).
click_client() {
    pointer_to $((CLIENT_X + $1)) $((CLIENT_Y + $2))
    xdotool click "${3:-1}"
}

# The centres of the controls, relative to the client area (boxes as the form lays them out).
readonly CLIPBOARD_BUTTON="392 146" DARK_BUTTON="284 114" BRIGHT_BUTTON="392 114"
readonly PREVIEW_INSIDE="100 88"
# swatch_centre N: the centre of swatch N (2..17, left to right, top row first).
swatch_centre() {
    local i=$(($1 - 2))
    printf '%s %s\n' $((8 + (i % 8) * 56 + 24)) $((180 + (i / 8) * 28 + 12))
}

# --- Clipboard ------------------------------------------------------------------------------

# The X clipboard's reads (x_clip_out, x_clip) are tests/harness.sh's.

# The clipboard holds exactly TEXT: same bytes, no newline added.
expect_clip_exactly() {
    local want=$1 what=$2
    wait_for "$what: the clipboard to hold $want" x_clip "$want"
    printf '%s' "$want" | cmp -s - "$WORK/clip" ||
        fail "$what: the clipboard holds $(od -c "$WORK/clip" | head -n 2), expected exactly '$want'"
}

# Another program takes the clipboard with TEXT; xclip serves it from the background until it
# loses the selection. Its output goes nowhere: a $(...) around us would otherwise wait for it.
take_clipboard() {
    printf '%s' "$1" | xclip -selection clipboard -i >/dev/null 2>&1
    wait_for "xclip to own the clipboard with '$1'" x_clip "$1"
}

# The code the preview shows, as "#RRGGBB", from the last grab.
preview_code() {
    local r g b
    read -r r g b < <(client_pixel $PREVIEW_INSIDE)
    printf '#%02X%02X%02X\n' "$r" "$g" "$b"
}

# --- D-Bus ---------------------------------------------------------------------------------

# bus_config TYPE SOCKET [SERVICE_DIR]: the configuration of a bus of our own (system or
# session) on SOCKET that lets everyone in, own every name and watch everything; with
# SERVICE_DIR it starts the services whose files are there, and no others.
bus_config() {
    cat <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>$1</type>
  <keep_umask/>
  <listen>unix:path=$2</listen>
  <auth>EXTERNAL</auth>
  ${3:+<servicedir>$3</servicedir>}
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
  </policy>
</busconfig>
CONF
}

# start_bus TYPE DIR [SERVICE_DIR]: a bus of our own (bus_config) on DIR/TYPE-bus, once it
# listens; BUS_ADDRESS is its address.
start_bus() {
    local type=$1 dir=$2
    mkdir -p "$dir"
    bus_config "$type" "$dir/$type-bus" "${3:-}" >"$dir/$type.conf"
    spawn dbus-daemon --config-file="$dir/$type.conf" --nofork --nopidfile \
        >"$dir/$type-bus.log" 2>&1
    wait_for "the $type bus in $dir" test -S "$dir/$type-bus"
    BUS_ADDRESS=unix:path=$dir/$type-bus
}

# --- Wayland --------------------------------------------------------------------------------

# Skips unless Qt's Wayland platform plugin is there for the binary's Qt.
need_qt_wayland() {
    local qt_core plugin_dirs dir dirs
    qt_core=$(ldd "$HUEVANE" | awk '/libQt6Core\.so/ { print $3 }')
    plugin_dirs="${QT_PLUGIN_PATH:-}:$(dirname "${qt_core:-/usr/lib/x}")/qt6/plugins"
    IFS=: read -r -a dirs <<<"$plugin_dirs"
    for dir in "${dirs[@]}"; do
        [[ -n "$dir" ]] && compgen -G "$dir/platforms/libqwayland-*.so" >/dev/null && return 0
    done
    skip "Qt's Wayland platform plugin is not installed (qt6-wayland)"
}

# start_weston [--xwayland]: weston in a window of a private X server (start_x), its seat the X
# server's keyboard, with its window given the X focus so that it takes keys; WAYLAND_DISPLAY
# names it, and weston_pid and weston_window are its process and its X window. With --xwayland
# it runs its Xwayland too, whose display is then xwayland_display.
start_weston() {
    local xwayland=${1:-} module
    for module in x11-backend ${xwayland:+xwayland}; do
        compgen -G "/usr/lib/*/libweston-*/$module.so" >/dev/null ||
            compgen -G "/usr/lib/libweston-*/$module.so" >/dev/null ||
            skip "weston's module $module is not installed"
    done
    need_qt_wayland
    start_x
    cat >"$WORK/weston.ini" <<'INI'
[core]
idle-time=0
[shell]
locking=false
INI
    local socket="huevane-e2e-$$" pid
    spawn weston --config="$WORK/weston.ini" --backend=x11-backend.so --use-pixman $xwayland \
        --width=800 --height=600 --socket="$socket" >"$WORK/weston.log" 2>&1
    weston_pid=$!
    xwayland_display=
    weston_up() {
        kill -0 "$weston_pid" 2>/dev/null || fail "weston ended: $(tail -n 5 "$WORK/weston.log")"
        [[ -S "$XDG_RUNTIME_DIR/$socket" ]] || return 1
        [[ -z $xwayland ]] && return 0
        xwayland_display=$(grep -o 'xserver listening on display :[0-9]*' "$WORK/weston.log" |
            grep -o ':[0-9]*$')
        [[ -n "$xwayland_display" ]]
    }
    wait_for "weston to open its sockets" weston_up
    # weston's helpers (its shell, its panel) are its children; they go at cleanup too.
    for pid in $(pgrep -P "$weston_pid"); do adopt "$pid"; done
    weston_window=
    weston_focused() {
        weston_window=$(xdotool search --onlyvisible --class weston 2>/dev/null | head -n 1)
        [[ -n "$weston_window" ]] || return 1
        xdotool windowactivate "$weston_window" >/dev/null 2>&1
        [[ "$(xdotool getactivewindow 2>/dev/null)" == "$weston_window" ]]
    }
    wait_for "weston's window to have the X server's focus" weston_focused
    export WAYLAND_DISPLAY="$XDG_RUNTIME_DIR/$socket"
}

# start_sway [SCALE] [XWAYLAND]: a headless sway with one 1024x768 output at SCALE (1 unless
# told), its own runtime directory, and nothing else: no bar, no borders, and Xwayland only
# when XWAYLAND is "force" (then XWAYLAND_DISPLAY names its display). sway refuses to run as
# root, so as root it runs as nobody in a runtime directory nobody owns; the clients reach it
# by the socket's absolute path. Sets WAYLAND_DISPLAY and SWAYSOCK, and QT_QPA_PLATFORM.
start_sway() {
    local scale=${1:-1} xwayland=${2:-disable} runtime=$WORK/sway user=()
    need_tools sway swaymsg jq setpriv
    unset DISPLAY
    mkdir -p "$runtime"
    chmod 0700 "$runtime"
    cat >"$runtime/config" <<CONFIG
xwayland $xwayland
output HEADLESS-1 mode ${SCREEN_W}x${SCREEN_H} position 0 0 scale $scale
default_border none
default_floating_border none
focus_follows_mouse no
CONFIG
    if [[ $(id -u) -eq 0 ]]; then
        local nobody
        nobody=$(id -u nobody 2>/dev/null) || skip "no user nobody to run sway as"
        # nobody only needs to pass through the scratch directory to its own.
        chmod 0711 "$WORK"
        chown -R "$nobody:$(id -g nobody)" "$runtime"
        user=(setpriv --reuid="$nobody" --regid="$(id -g nobody)" --clear-groups)
    fi
    spawn env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
        "${user[@]}" sway --config "$runtime/config" >"$WORK/sway.log" 2>&1
    SWAY_PID=$!
    sockets_there() {
        kill -0 "$SWAY_PID" 2>/dev/null || fail "sway ended: $(tail -n 5 "$WORK/sway.log")"
        local wayland ipc
        wayland=$(compgen -G "$runtime/wayland-[0-9]*" | grep -v '\.lock$' | head -n 1)
        ipc=$(compgen -G "$runtime/sway-ipc.*.sock" | head -n 1)
        [[ -S "$wayland" && -S "$ipc" ]] || return 1
        export WAYLAND_DISPLAY=$wayland SWAYSOCK=$ipc
    }
    wait_for "sway to open its sockets" sockets_there
    output_up() { sway_msg -t get_outputs | jq -e 'map(select(.active)) | length == 1' >/dev/null; }
    wait_for "sway's output to be active" output_up
    export QT_QPA_PLATFORM=wayland
    XWAYLAND_DISPLAY=
    if [[ "$xwayland" == force ]]; then
        need_tools Xwayland xprop xhost
        # sway tells its Xwayland's display only to the programs it starts, and that server lets
        # in only sway's own user unless told otherwise.
        # Xwayland may still be starting: the command tries again until it is in.
        sway_msg "exec sh -c 'for i in \$(seq 200); do xhost +si:localuser:$(id -un) >/dev/null \
            2>&1 && echo \$DISPLAY >$runtime/xdisplay && break; sleep 0.1; done'" >/dev/null ||
            fail "swaymsg exec failed"
        xwayland_up() {
            # wlroots looks for a free display number among the first 33 only.
            grep -q 'No display available' "$WORK/sway.log" &&
                skip "sway found no free X display number for its Xwayland (it tries :0 to :32)"
            XWAYLAND_DISPLAY=$(cat "$runtime/xdisplay" 2>/dev/null)
            [[ -n "$XWAYLAND_DISPLAY" ]] &&
                DISPLAY=$XWAYLAND_DISPLAY xprop -root -len 1 _NET_ACTIVE_WINDOW >/dev/null 2>&1
        }
        wait_for "sway's Xwayland" xwayland_up
    fi
    say "sway (pid $SWAY_PID) on $WAYLAND_DISPLAY, output scale $scale${XWAYLAND_DISPLAY:+, Xwayland $XWAYLAND_DISPLAY}"
}

sway_msg() { timeout -k 5 10 swaymsg "$@" 2>>"$WORK/swaymsg.log"; }

# close_on_sway kill|TERM: closes the program's window as sway does (`swaymsg kill`), or ends it
# by SIGTERM, expects status 0, and sets CLOSING_MS to the time until it had ended.
close_on_sway() {
    local started=$EPOCHREALTIME
    case $1 in
    kill) sway_msg "[pid=$APP_PID] kill" >/dev/null || fail "swaymsg kill failed" ;;
    TERM) kill -TERM "$APP_PID" ;;
    esac
    expect_exit 0 "$E2E_DEADLINE"
    CLOSING_MS=$(ms_since "$started")
}

# The program's window in sway's tree, as JSON; empty while there is none.
sway_window() {
    sway_msg -t get_tree |
        jq -c --argjson pid "$APP_PID" '[.. | objects | select(.pid? == $pid)] | first // empty'
}

# start_wayland_app: starts the program on sway and waits until its window is mapped, placed
# and focused. Sets APP_PID, APP_STATUS, and CLIENT_X and CLIENT_Y in the output's pixels.
start_wayland_app() {
    : >"$WORK/app.err"
    spawn "$HUEVANE" "$@" >"$WORK/app.out" 2>"$WORK/app.err"
    APP_PID=$!
    APP_STATUS=
    local scale place=
    scale=$(sway_msg -t get_outputs | jq -r '.[0].scale')
    placed_and_focused() {
        app_exited && fail "huevane exited during start-up with status $APP_STATUS"
        place=$(sway_window | jq -r --argjson s "$scale" \
            'select(.focused and .visible and .rect.width > 0)
             | "\(.rect.x * $s | floor) \(.rect.y * $s | floor)"' 2>>"$WORK/jq.log")
        [[ -n "$place" ]]
    }
    wait_for "huevane's window to be mapped and focused" placed_and_focused
    read -r CLIENT_X CLIENT_Y <<<"$place"
    say "huevane (pid $APP_PID) on sway at ($CLIENT_X,$CLIENT_Y)"
}

# Grabs the output as raw 8-bit RGB for pixel and client_pixel, in device pixels: the output's
# mode is the screen's size whatever its scale.
wl_shoot() {
    need_tools grim convert
    SHOT_W=$SCREEN_W
    timeout -k 5 10 grim -t ppm - 2>"$WORK/grim.log" |
        convert ppm:- -depth 8 "rgb:$WORK/screen.rgb" ||
        fail "grim failed: $(cat "$WORK/grim.log")"
}

# The clipboard as wl-paste gives it (the wlroots data-control protocol: no focus needed).
wl_clip_is() {
    timeout -k 5 10 wl-paste --no-newline >"$WORK/clip" 2>/dev/null || return 1
    [[ "$(cat "$WORK/clip")" == "$1" ]]
}

# expect_wl_clip TEXT WHAT: waits until the Wayland clipboard holds exactly TEXT.
expect_wl_clip() {
    wait_for "$2: the clipboard to hold $1" wl_clip_is "$1"
}

# wl_keys KEY...: keys (tests/harness.sh's words) through a virtual keyboard. The pause before
# the first key lets the focused client take the new keyboard's keymap; keys sent before that
# are lost.
wl_keys() {
    need_tools wtype
    keys_wtype "$@"
    timeout -k 5 20 wtype -s "${E2E_WTYPE_SETTLE:-300}" "${WTYPE_ARGS[@]}" ||
        fail "wtype $* failed"
}
