#!/usr/bin/env bash
# The program in starved, wedged and bare environments: whatever the environment does, it ends
# within a bound, with the status it should have and one line naming the cause (or nothing, when
# all went well), without a core file and without leaving a process behind.
# One row a case; the rows run in parallel, each with its own X server.
# Usage: hostile.sh HUEVANE WEDGE BROKEN_SOCKET [ROW]
source "$(dirname "$0")/lib.sh"

# Seconds a row may take from the moment it is provoked: only a hang passes it.
readonly BOUND=10

# NAME|STATUS|LINE: the table. LINE is an extended regular expression the one line must match;
# empty means that nothing may be printed. STATUS "signal" means ended by the SIGTERM sent. At
# close, the line is the last-resort bound's, or the hand-over's where that gives up first.
no_thread='^huevane: cannot open a window: a thread cannot be created \(.+\)$'
few_files='files may be open \(ulimit -n\), and Huevane needs [0-9]+$'
silent='^huevane: cannot open a window: the X server at DISPLAY=:[0-9]+ does not answer$'
cut_short='^huevane: (closing did not finish within 3 s|'\
'the copied code could not be kept after exit: )'
refused='^huevane: cannot open a window: '\
'the X server at :[0-9]+ refused the connection: not authorised'
factor='is ignored: (a factor is )?not a number from 0\.25 to 4$'
no_x='^huevane: cannot open a window: no X server answers at DISPLAY='
not_kept='^huevane: the copied code could not be kept after exit: '
broke='^huevane: cannot (open a window|go on): the Wayland compositor at '\
'WAYLAND_DISPLAY=wayland-two-syncs-close broke the connection$'
both_silent='^huevane: cannot open a window: no Wayland compositor answers at '\
'WAYLAND_DISPLAY=wayland-garbage-close; no X server answers at DISPLAY=:64999$'
ROWS=(
    "thread-vmem|1|$no_thread"
    "thread-nproc|1|$no_thread"
    "files-16|1|^huevane: cannot start: at most 16 $few_files"
    "files-12|1|^huevane: cannot start: at most 12 $few_files"
    "files-10|1|^huevane: cannot start: at most 10 $few_files"
    "files-8|1|^huevane: cannot start: at most 8 $few_files"
    "files-6|1|^huevane: cannot start: at most 6 $few_files"
    "files-soft-10|0|"
    "silent-socket|1|$silent"
    "stopped-at-start|1|$silent"
    "sigterm-at-start|signal|"
    "sigint-running|0|"
    "sighup-running|0|"
    "stopped-at-close-twice|signal|"
    "stopped-at-close|0|$cut_short"
    "grab-at-close|0|$cut_short"
    "tmp-full|1|$refused"
    "tmp-read-only|1|$refused"
    "tmp-no-inodes|1|$refused"
    "no-session-bus|0|"
    "screen-reader-bus|0|"
    "session-bus|0|"
    "quiet-runtime-dir|0|"
    "quiet-fontconfig|0|"
    "quiet-platform-list|0|"
    "quiet-wayland-fallback|0|"
    "garbage-locale|0|"
    "garbage-rounding-policy|0|"
    "scale-negative|0|^huevane: QT_SCALE_FACTOR=\"-1\" $factor"
    "scale-zero|0|^huevane: QT_SCALE_FACTOR=\"0\" $factor"
    "scale-nan|0|^huevane: QT_SCALE_FACTOR=\"nan\" $factor"
    "scale-inf|0|^huevane: QT_SCALE_FACTOR=\"inf\" $factor"
    "scale-huge|0|^huevane: QT_SCALE_FACTOR=\"1e9\" $factor"
    "scale-tiny|0|^huevane: QT_SCALE_FACTOR=\"0.001\" $factor"
    "scale-screens|0|^huevane: QT_SCREEN_SCALE_FACTORS=\"0.001\" $factor"
    "scale-font-dpi|0|^huevane: QT_FONT_DPI=\"1000000\" is ignored: not a whole number from 24 to 384$"
    "wayland-wedged|0|"
    "wayland-wedged-x11-session|0|"
    "long-display|1|${no_x}x{77}\.\.\.$"
    "escape-display|1|${no_x}\\\\x1b\]2;gone\\\\x07\\\\x1b\[2J:0$"
    "keeper-memory|1|^huevane-keeper: not enough memory to hold the text$"
    "wayland-no-wl-paste|0|"
    "wayland-slow-wl-paste|0|"
    "wayland-hung-wl-copy|0|${not_kept}wl-copy did not finish within 1000 ms$"
    "wayland-wl-copy-not-runnable|0|${not_kept}wl-copy is there but cannot be run \(not executable\)$"
    "long-platform|1|^huevane: cannot open a window: QT_QPA_PLATFORM asks for the platform \"y{77}\.\.\.\", which is not installed"
    "socket-accept-close|0|"
    "socket-garbage-close|0|"
    "socket-stream|0|"
    "socket-sync-garbage|0|"
    "socket-sync-garbage-egl|0|"
    "socket-empty-registry|0|"
    "socket-two-syncs-close|1|$broke"
    "socket-one-byte|0|"
    "socket-garbage-stall|0|"
    "socket-header-stall|0|"
    "socket-full-queue|0|"
    "socket-silent|0|"
    "socket-long-name|0|"
    "socket-garbage-close-no-x|1|$both_silent"
)

# --- The table: every row in its own process, side by side -----------------------------------

# sanitized PROGRAM: whether PROGRAM is built with AddressSanitizer.
sanitized() { nm -D "$1" 2>/dev/null | grep -q __asan_init || ldd "$1" | grep -q libasan; }

if [[ $# -lt 4 ]]; then
    e2e_begin "${1:-}"
    WEDGE=${2:-}
    BROKEN=${3:-}
    [[ -x "$WEDGE" ]] || fail "no wedge helper given: '$WEDGE'"
    [[ -x "$BROKEN" ]] || fail "no broken socket helper given: '$BROKEN'"
    need_tools Xvfb openbox xdotool xclip xprop
    failed=()
    pids=()
    names=()
    # A limit on the address space leaves a sanitizer build no room to start at all (its shadow
    # memory alone is larger): those rows belong to the plain build's table, which CI runs too.
    address_space_rows=()
    if sanitized "$HUEVANE"; then
        address_space_rows=(thread-vmem keeper-memory)
        say "rows of the plain build only (address-space limits): ${address_space_rows[*]}"
    fi
    # Rows run side by side, but no more than the machine can run at once: each times the
    # program's own bounds (a close within 3 s, a start within 5 s), and a sanitizer build of
    # dozens of rows on two cores would miss them for want of a processor, not by a fault.
    limit=$((2 * $(nproc)))
    ((limit >= 4)) || limit=4
    running=0
    for entry in "${ROWS[@]}"; do
        name=${entry%%|*}
        [[ " ${address_space_rows[*]} " == *" $name "* ]] && continue
        if ((running >= limit)); then
            wait -n "${pids[@]}" 2>/dev/null || true
            running=$((running - 1))
        fi
        running=$((running + 1))
        # Each row leaves its status in a file: bash may forget a status it reaped when a later
        # process of ours gets the same pid.
        {
            E2E_DEADLINE=40 bash "$0" "$HUEVANE" "$WEDGE" "$BROKEN" "$name" >"$WORK/$name.log" 2>&1
            echo "$?" >"$WORK/$name.status"
        } &
        pids+=("$!")
        names+=("$name")
    done
    for i in "${!pids[@]}"; do
        wait "${pids[i]}" 2>/dev/null
        status=$(cat "$WORK/${names[i]}.status" 2>/dev/null || echo "no status")
        case $status in
        0) say "row ${names[i]}: $(grep -E '^  (ok|note):' "$WORK/${names[i]}.log" | tail -n 1)" ;;
        "$E2E_SKIP") say "row ${names[i]}: skipped: $(grep '^SKIP' "$WORK/${names[i]}.log")" ;;
        *)
            failed+=("${names[i]}")
            say "row ${names[i]} FAILED:"
            sed 's/^/    /' "$WORK/${names[i]}.log"
            ;;
        esac
    done
    [[ ${#failed[@]} -eq 0 ]] || fail "rows failed: ${failed[*]}"
    say "PASS"
    exit 0
fi

# --- One row ---------------------------------------------------------------------------------

e2e_begin "$(realpath "$1")"
WEDGE=$(realpath "$2")
BROKEN=$(realpath "$3")
ROW=$4
want_status= want_line=
for entry in "${ROWS[@]}"; do
    IFS='|' read -r name status line <<<"$entry"
    if [[ "$name" == "$ROW" ]]; then
        want_status=$status
        want_line=$line
    fi
done
[[ -n "$want_status" ]] || fail "no row '$ROW'"
mkdir -p "$WORK/run"
: >"$WORK/app.err"
# Every process the program starts carries this in its environment, so none can hide.
MARK="HUEVANE_HOSTILE_ROW=$WORK"
PROVOKED_AT=

# launch PREPARE [NAME=VALUE...]: starts the program in an empty directory in which a crash would
# leave its core file, after the shell commands PREPARE (limits; they may end by exec'ing "$@",
# which is the program's command line) have run. Every process between exec's into the next, so
# the pid is the program's.
launch() {
    local prepare=$1
    shift
    spawn bash -c "cd '$WORK/run' || exit 125; ulimit -c unlimited 2>/dev/null; $prepare
                   exec \"\$@\"" hostile env "$@" "$MARK" "$HUEVANE" \
        >"$WORK/app.out" 2>"$WORK/app.err"
    APP_PID=$!
    APP_STATUS=
    PROVOKED_AT=${PROVOKED_AT:-$EPOCHREALTIME}
}

# Processes that the program started and that are still there, but for the one that is to serve
# the copied code after it (KEEPER: its command's first word).
KEEPER=
left_behind() {
    local file pid command first
    # One grep for all of /proc: a pair of processes for each entry would churn through the
    # pids fast enough that a pid some test still means to end comes round again.
    for file in $(grep -lzxF "$MARK" /proc/[0-9]*/environ 2>/dev/null); do
        pid=${file#/proc/}
        pid=${pid%/environ}
        [[ $pid == "$APP_PID" ]] && continue
        command=$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)
        first=${command%% *}
        [[ -n "$KEEPER" && ${first##*/} == "$KEEPER" ]] && continue
        printf '%s; ' "$command"
    done
}

# finish: the row's verdict, measured from PROVOKED_AT.
finish() {
    local deadline=$((SECONDS + BOUND + 1)) elapsed lines got left
    until app_exited; do
        if ((SECONDS >= deadline)); then
            # Not describe_hang: it asks the X server, which may be the one that hangs.
            if command -v gdb >/dev/null 2>&1; then
                timeout 30 gdb -p "$APP_PID" -batch -ex 'thread apply all bt' 2>/dev/null |
                    grep -E '^(Thread|#)' | head -n 40 >&2
            fi
            kill -9 "$APP_PID" 2>/dev/null
            fail "$ROW: still running ${BOUND}s after it was provoked; stderr: $(head -c 600 "$WORK/app.err")"
        fi
        sleep 0.05
    done
    elapsed=$(awk -v a="$PROVOKED_AT" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", b - a }')
    awk -v e="$elapsed" -v b="$BOUND" 'BEGIN { exit !(e <= b) }' ||
        fail "$ROW: took ${elapsed}s, more than ${BOUND}s"
    if [[ "$want_status" == signal ]]; then
        # Ended by the signal, as though not caught: no line, no core.
        [[ "$APP_STATUS" == 143 ]] || fail "$ROW: status $APP_STATUS after ${elapsed}s, expected the end by SIGTERM (143)"
    else
        [[ "$APP_STATUS" == "$want_status" ]] ||
            fail "$ROW: status $APP_STATUS after ${elapsed}s, expected $want_status; stderr: $(head -c 600 "$WORK/app.err")"
    fi
    lines=$(awk 'END { print NR }' "$WORK/app.err")
    if [[ -z "$want_line" ]]; then
        [[ $lines -eq 0 ]] || fail "$ROW: status $APP_STATUS after ${elapsed}s, $lines lines, expected none: $(head -c 600 "$WORK/app.err")"
    else
        [[ $lines -eq 1 ]] || fail "$ROW: status $APP_STATUS after ${elapsed}s, $lines lines, expected one: $(head -c 600 "$WORK/app.err")"
        grep -qE -- "$want_line" "$WORK/app.err" ||
            fail "$ROW: status $APP_STATUS after ${elapsed}s, the line does not match /$want_line/: $(cat "$WORK/app.err")"
    fi
    # Whatever a value held, no control byte reaches the terminal.
    LC_ALL=C grep -q '[[:cntrl:]]' "$WORK/app.err" &&
        fail "$ROW: a control byte on stderr: $(od -c "$WORK/app.err" | head -n 5)"
    [[ -s "$WORK/app.out" ]] && fail "$ROW: wrote to stdout: $(head -c 300 "$WORK/app.out")"
    got=$(find "$WORK/run" -mindepth 1 | head -n 5)
    [[ -z "$got" ]] || fail "$ROW: left files behind (a core?): $got"
    # What the program started goes with it, or at once after it.
    left=
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        left=$(left_behind)
        [[ -z "$left" ]] && break
        sleep 0.2
    done
    [[ -z "$left" ]] || fail "$ROW: left running: $left"
    ok "status $APP_STATUS in ${elapsed}s; $( [[ -s "$WORK/app.err" ]] && cat "$WORK/app.err" || echo 'nothing printed')"
}

# app_up [NAME=VALUE...]: a server of our own with openbox, the program's window on it.
app_up() {
    start_x
    launch '' "$@"
    find_window() {
        app_exited && fail "huevane exited during start-up with status $APP_STATUS: $(cat "$WORK/app.err")"
        APP_WIN=$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | head -n 1)
        [[ -n "$APP_WIN" ]]
    }
    # The pid searched is the program's own: env and bash exec into it.
    local deadline=$((SECONDS + E2E_DEADLINE))
    until find_window; do
        if ((SECONDS >= deadline)); then
            say "no window: $(xwininfo -root -tree 2>&1 | grep -ci huevane) huevane windows in the tree" >&2
            xwininfo -root -tree 2>&1 | grep -i -B2 huevane | head -n 20 >&2
            say "openbox: $(ps -o pid=,stat=,time= -p "${HARNESS_PIDS[1]}")" >&2
            timeout 30 gdb -p "$APP_PID" -batch -ex 'thread apply all bt' 2>/dev/null |
                grep -E '^(Thread|#)' | head -n 40 >&2
            fail "timed out after ${E2E_DEADLINE}s waiting for huevane's window to be mapped"
        fi
        sleep 0.1
    done
    wait_for "the window to be active" activate
}

# The focus starts on "Clipboard": a Space copies the code.
copy_code() {
    xdotool key space
    wait_for "the code in the clipboard" x_clip "#FFFFFF"
}

# A server that admits only the holders of its cookie, and an authority file with a wrong one.
start_x_with_cookie() {
    local cookie
    need_tools xauth mcookie
    cookie=$(mcookie)
    xauth -q -f "$WORK/server.auth" add :0 . "$cookie" 2>/dev/null || fail "cannot write the authority"
    xsession_start --screen 640x480x24 --auth "$WORK/server.auth" "$WORK"
    xauth -q -f "$WORK/wrong.auth" add "$DISPLAY" . "$(mcookie)" 2>/dev/null
}

# launch_in_small_tmp OPTIONS FILL: launches the program with a wrong cookie in a mount
# namespace of its own, in which /tmp is a small tmpfs mounted with OPTIONS that holds the
# runtime directory and the authority file, and is then made unusable by the shell commands FILL.
# The directory the program starts in is in the real /tmp, under the new mount.
launch_in_small_tmp() {
    need_tools unshare
    [[ $(id -u) -eq 0 ]] || skip "mount namespaces need root here"
    unshare -m true 2>/dev/null || skip "no mount namespaces here"
    local options=$1 fill=$2 bin_dir
    # The new /tmp would hide a build tree that lives under /tmp, so the program is reached
    # through a bind mount of its directory on /mnt, made in the same namespace.
    [[ -d /mnt ]] || skip "no /mnt to reach the program through"
    bin_dir=$(cd "$(dirname "$HUEVANE")" && pwd)
    export HOSTILE_INNER="cd '$WORK/run' && mount --bind '$bin_dir' /mnt &&
        mount -t tmpfs -o $options huevane-tmp /tmp &&
        cp ../wrong.auth /tmp/ && mkdir -m 0700 /tmp/runtime && { $fill; } || exit 125
        export XDG_RUNTIME_DIR=/tmp/runtime XAUTHORITY=/tmp/wrong.auth
        exec \"\$@\""
    local HUEVANE=/mnt/${HUEVANE##*/}
    launch 'exec unshare -m --propagation private bash -c "$HOSTILE_INNER" hostile "$@"'
}

case $ROW in
thread-vmem)
    # The address space is too small for another thread's stack, big enough for the rest.
    sanitized "$HUEVANE" && fail "no row for a sanitizer build: its shadow memory exceeds any limit"
    # Libraries take about 85 MB, a start with its threads about 150 MB.
    start_x
    launch 'ulimit -v 115000'
    finish
    ;;
thread-nproc)
    # A user with no other process, allowed three: the program and two threads.
    [[ $(id -u) -eq 0 ]] || skip "a user of its own needs root"
    need_tools setpriv useradd
    user=huevane-e2e
    id "$user" >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin "$user" 2>/dev/null ||
        id "$user" >/dev/null 2>&1 || skip "cannot add the user $user"
    [[ -z "$(pgrep -u "$user")" ]] || skip "$user already runs processes"
    chmod 0711 "$WORK"
    chown -R "$user" "$WORK/run" "$WORK/runtime"
    # The build tree may be where that user cannot go (a clone in /root).
    mkdir -m 0755 "$WORK/bin"
    install -m 0755 "$HUEVANE" "$WORK/bin/huevane"
    HUEVANE=$WORK/bin/huevane
    start_x
    # Only the user's own processes count against its limit, so the prepare step runs as root
    # and the limit is set by the last shell before the program.
    launch "exec setpriv --reuid=$user --regid=$(id -g "$user") --clear-groups -- bash -c 'ulimit -u 3; exec \"\$@\"' hostile \"\$@\""
    finish
    ;;
files-16 | files-12 | files-10 | files-8 | files-6)
    start_x
    launch "ulimit -n ${ROW#files-}"
    finish
    ;;
files-soft-10)
    # Only the soft limit is low: it is raised, and all goes as usual.
    start_x
    launch 'ulimit -S -n 10'
    wait_app_window
    PROVOKED_AT=$EPOCHREALTIME
    kill -TERM "$APP_PID"
    finish
    ;;
silent-socket)
    spawn "$WEDGE" silent >"$WORK/silent"
    listening() { grep -qE '^:[0-9]+$' "$WORK/silent"; }
    wait_for "the silent display to listen" listening
    export DISPLAY=$(head -n 1 "$WORK/silent")
    launch ''
    finish
    ;;
stopped-at-start | sigterm-at-start)
    start_x
    xvfb=${HARNESS_PIDS[0]}
    kill -STOP "$xvfb"
    launch ''
    if [[ $ROW == sigterm-at-start ]]; then
        sleep 1
        PROVOKED_AT=$EPOCHREALTIME
        kill -TERM "$APP_PID"
    fi
    finish
    kill -CONT "$xvfb"
    ;;
sigint-running | sighup-running)
    # Ctrl+C in a terminal, a hang-up: the window closes its usual way.
    app_up
    PROVOKED_AT=$EPOCHREALTIME
    sig=${ROW%-running}; kill "-${sig^^}" "$APP_PID"
    finish
    ;;
stopped-at-close-twice)
    # Asked a second time while closing waits for the server: ended at once.
    app_up
    copy_code
    xvfb=${HARNESS_PIDS[0]}
    kill -STOP "$xvfb"
    kill -TERM "$APP_PID"
    # Two requests that are both still pending reach the program as one.
    term_taken() {
        local pending
        pending=$(awk '/^ShdPnd:/ { print "0x" $2 }' "/proc/$APP_PID/status")
        ((!(pending & 0x4000)))
    }
    wait_for "huevane to take the first SIGTERM" term_taken
    PROVOKED_AT=$EPOCHREALTIME
    kill -TERM "$APP_PID"
    finish
    kill -CONT "$xvfb"
    ;;
stopped-at-close)
    app_up
    copy_code
    xvfb=${HARNESS_PIDS[0]}
    kill -STOP "$xvfb"
    PROVOKED_AT=$EPOCHREALTIME
    kill -TERM "$APP_PID"
    finish
    kill -CONT "$xvfb"
    ;;
grab-at-close)
    app_up
    copy_code
    spawn "$WEDGE" grab 15 >"$WORK/grab"
    grabbed() { grep -q grabbed "$WORK/grab"; }
    wait_for "the server grab" grabbed
    PROVOKED_AT=$EPOCHREALTIME
    kill -TERM "$APP_PID"
    finish
    ;;
tmp-full | tmp-read-only | tmp-no-inodes)
    start_x_with_cookie
    case $ROW in
    tmp-full) launch_in_small_tmp size=64k 'head -c 1M /dev/zero >/tmp/fill 2>/dev/null; true' ;;
    tmp-read-only) launch_in_small_tmp size=64k 'mount -o remount,ro /tmp' ;;
    # The root, the two above and one more.
    tmp-no-inodes) launch_in_small_tmp nr_inodes=4,size=1m 'touch /tmp/a /tmp/b 2>/dev/null; true' ;;
    esac
    finish
    ;;
no-session-bus)
    # A bare X session: no bus address, none in the runtime directory. A screen reader's bus,
    # where the desktop has one, is still found (AT_SPI_BUS on the root window).
    unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
    [[ ! -e "$XDG_RUNTIME_DIR/bus" ]] || fail "a bus in the scratch runtime directory"
    app_up
    PROVOKED_AT=$EPOCHREALTIME
    kill -TERM "$APP_PID"
    finish
    ;;
screen-reader-bus | session-bus)
    # Where the desktop provides a bus, the program is on it: the accessibility bus that the
    # root window names (as an accessibility stack outside our session does), or the session
    # bus on which the accessibility bridge looks for one.
    need_tools dbus-daemon dbus-send
    unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS
    spawn dbus-daemon --session --nofork --nosyslog --print-address=1 >"$WORK/bus" 2>"$WORK/bus.log"
    bus_up() { grep -q '^unix:' "$WORK/bus"; }
    wait_for "the bus to listen" bus_up
    bus=$(head -n 1 "$WORK/bus")
    if [[ $ROW == screen-reader-bus ]]; then
        start_x
        xprop -root -f AT_SPI_BUS 8s -set AT_SPI_BUS "$bus" || fail "cannot name the bus on the root window"
        launch ''
        wait_app_window
    else
        app_up DBUS_SESSION_BUS_ADDRESS="$bus"
    fi
    on_bus() {
        local name
        for name in $(dbus-send --bus="$bus" --print-reply --dest=org.freedesktop.DBus / \
            org.freedesktop.DBus.ListNames 2>/dev/null | grep -oE '":[0-9.]+"' | tr -d '"'); do
            dbus-send --bus="$bus" --print-reply --dest=org.freedesktop.DBus / \
                org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null |
                grep -qw "uint32 $APP_PID" && return 0
        done
        return 1
    }
    wait_for "huevane to be on the bus" on_bus
    PROVOKED_AT=$EPOCHREALTIME
    kill -TERM "$APP_PID"
    finish
    ;;
quiet-*)
    # Starts that work after the libraries have remarked on something they worked around.
    case $ROW in
    quiet-runtime-dir)
        mkdir -m 0755 "$WORK/open-runtime"
        app_up XDG_RUNTIME_DIR="$WORK/open-runtime"
        ;;
    quiet-fontconfig) app_up FONTCONFIG_FILE="$WORK/missing-fonts.conf" ;;
    quiet-platform-list) app_up 'QT_QPA_PLATFORM=bogus;xcb' ;;
    quiet-wayland-fallback) app_up 'QT_QPA_PLATFORM=wayland;xcb' WAYLAND_DISPLAY=huevane-e2e-none ;;
    esac
    PROVOKED_AT=$EPOCHREALTIME
    kill -TERM "$APP_PID"
    finish
    ;;
garbage-* | scale-*)
    # Qt's scale and DPI inputs and the locale: a bad value costs one line at most, and the
    # window opens at its usual size (a speck, a giant and a crash in the first paint are what
    # Qt makes of them).
    case $ROW in
    garbage-locale) env=(LANG=garbage LC_ALL=) ;;
    garbage-rounding-policy) env=(QT_SCALE_FACTOR_ROUNDING_POLICY=garbage) ;;
    scale-negative) env=(QT_SCALE_FACTOR=-1) ;;
    scale-zero) env=(QT_SCALE_FACTOR=0) ;;
    scale-nan) env=(QT_SCALE_FACTOR=nan) ;;
    scale-inf) env=(QT_SCALE_FACTOR=inf) ;;
    scale-huge) env=(QT_SCALE_FACTOR=1e9) ;;
    scale-tiny) env=(QT_SCALE_FACTOR=0.001) ;;
    scale-screens) env=(QT_SCREEN_SCALE_FACTORS=0.001) ;;
    scale-font-dpi) env=(QT_FONT_DPI=1000000) ;;
    esac
    app_up "${env[@]}"
    read -r width height < <(xdotool getwindowgeometry "$APP_WIN" | awk '/Geometry:/ { sub("x", " ", $2); print $2 }')
    ((width > 150 && width < 1000 && height > 100 && height < 1000)) ||
        fail "$ROW: the window is ${width}x${height}"
    PROVOKED_AT=$EPOCHREALTIME
    kill -TERM "$APP_PID"
    finish
    ;;
wayland-wedged | wayland-wedged-x11-session)
    # WAYLAND_DISPLAY names a socket that accepts and never answers (a stopped compositor, a
    # stale nested session's), beside an X server that works: the window opens on X as soon as
    # ever, and nothing is said.
    spawn "$WEDGE" silent "$XDG_RUNTIME_DIR/wayland-wedged" >"$WORK/silent"
    listening() { grep -qx "$XDG_RUNTIME_DIR/wayland-wedged" "$WORK/silent"; }
    wait_for "the silent compositor to listen" listening
    env=(WAYLAND_DISPLAY=wayland-wedged QT_QPA_PLATFORM=)
    [[ $ROW == *x11-session ]] && env+=(XDG_SESSION_TYPE=x11)
    started=$EPOCHREALTIME
    app_up "${env[@]}"
    say "  note: the window is up $(ms_since "$started") ms after the start"
    PROVOKED_AT=$EPOCHREALTIME
    kill -TERM "$APP_PID"
    finish
    ;;
long-display | escape-display | long-platform)
    # A failed start quotes the value it could not use: cut short, and without the control
    # bytes that would drive the terminal (a title, a cleared screen).
    start_x
    case $ROW in
    long-display) launch '' DISPLAY="$(printf 'x%.0s' {1..100000})" ;;
    escape-display) launch '' DISPLAY=$'\e]2;gone\a\e[2J:0' ;;
    long-platform) launch '' QT_QPA_PLATFORM="$(printf 'y%.0s' {1..10000})" ;;
    esac
    finish
    ;;
keeper-memory)
    # The keeper on its own, under a memory limit, handed more text than it can hold: its
    # documented status 1 and a line, not an abort with a core.
    sanitized "$HUEVANE" && fail "no row for a sanitizer build: its shadow memory exceeds any limit"
    mkdir -m 0755 "$WORK/bin"
    printf '#!/bin/sh\nexec "%s" 0 </dev/zero\n' "$(dirname "$HUEVANE")/huevane-keeper" >"$WORK/bin/keeper"
    chmod +x "$WORK/bin/keeper"
    HUEVANE=$WORK/bin/keeper
    launch 'ulimit -v 100000'
    finish
    ;;
wayland-*)
    # On sway, where the code is read back after exit: a read-back that cannot be made (no
    # wl-paste, or one too slow) is no loss, while wl-copy that hangs, or cannot be run, is
    # one line, and a hung one goes with what it started.
    need_qt_wayland
    need_tools wl-copy wl-paste wtype jq
    mkdir -m 0755 "$WORK/bin"
    # wl-copy runs cat and rm.
    for tool in wl-copy wl-paste cat rm; do
        ln -s "$(command -v "$tool")" "$WORK/bin/$tool"
    done
    case $ROW in
    wayland-no-wl-paste) rm "$WORK/bin/wl-paste" ;;
    wayland-slow-wl-paste)
        rm "$WORK/bin/wl-paste"
        printf '#!/bin/sh\nexec /bin/sleep 30\n' >"$WORK/bin/wl-paste"
        chmod +x "$WORK/bin/wl-paste"
        ;;
    wayland-hung-wl-copy)
        rm "$WORK/bin/wl-copy"
        printf '#!/bin/sh\n/bin/sleep 30 &\nexec /bin/sleep 30\n' >"$WORK/bin/wl-copy"
        chmod +x "$WORK/bin/wl-copy"
        ;;
    wayland-wl-copy-not-runnable)
        rm "$WORK/bin/wl-copy"
        printf '#!/bin/sh\n' >"$WORK/bin/wl-copy"
        ;;
    esac
    start_sway
    # Under the sanitizers, what Qt's Wayland clipboard loses is no fault of ours (CMake names
    # the suppressions, and the unwinder that reaches the library they name).
    sanitizers=()
    if [[ -n "${HUEVANE_LSAN_WAYLAND:-}" && $ROW == wayland-hung-wl-copy ]]; then
        # The slow unwinder makes Qt's teardown alone take most of the 3 s that the second
        # given to wl-copy leaves: this row is about the processes left, not leaks.
        sanitizers=("ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0")
    elif [[ -n "${HUEVANE_LSAN_WAYLAND:-}" ]]; then
        sanitizers=("ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"
            "LSAN_OPTIONS=${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$HUEVANE_LSAN_WAYLAND")
    fi
    # Only what is in bin/: the program and wl-copy run no other command.
    launch '' PATH="$WORK/bin" "${sanitizers[@]}"
    on_sway() {
        app_exited && fail "huevane exited during start-up with status $APP_STATUS: $(cat "$WORK/app.err")"
        [[ -n "$(sway_window | jq -r 'select(.focused and .visible) | .id' 2>/dev/null)" ]]
    }
    wait_for "huevane's window to be focused on sway" on_sway
    wl_keys space
    expect_wl_clip "#FFFFFF" "Space on the focused Clipboard"
    [[ $ROW == wayland-*-wl-paste ]] && KEEPER=wl-copy
    PROVOKED_AT=$EPOCHREALTIME
    kill -TERM "$APP_PID"
    finish
    if [[ -n "$KEEPER" ]]; then
        expect_wl_clip "#FFFFFF" "after the exit"
        say "  note: #FFFFFF pastes after the exit"
    fi
    ;;
socket-*)
    # WAYLAND_DISPLAY names a socket that is no compositor's (it closes, talks garbage, stalls
    # half-way, never takes the connection) or a name no socket can have, beside an X server
    # that works: the window opens on X at once and nothing is said, and the close that keeps
    # the copied code does not wait on that socket again.
    mode=${ROW#socket-}
    mode=${mode%-egl}
    mode=${mode%-no-x}
    if [[ $mode == two-syncs-close ]]; then
        # It passes for a compositor until Qt uses it, so there is no window on X: one line.
        socket=$XDG_RUNTIME_DIR/wayland-$mode
        spawn "$BROKEN" "$mode" "$socket" >"$WORK/socket"
        passing() { grep -qxF "$socket" "$WORK/socket"; }
        wait_for "the broken socket to listen" passing
        start_x
        launch '' QT_QPA_PLATFORM= WAYLAND_DISPLAY="wayland-$mode"
        finish
        say PASS
        exit 0
    fi
    env=(QT_QPA_PLATFORM=)
    if [[ $mode == long-name ]]; then
        env+=(WAYLAND_DISPLAY="$(printf 'w%.0s' {1..5000})")
    else
        socket=$XDG_RUNTIME_DIR/wayland-$mode
        spawn "$BROKEN" "$mode" "$socket" >"$WORK/socket"
        listening() { grep -qxF "$socket" "$WORK/socket"; }
        wait_for "the broken socket to listen" listening
        # By its full path, and with Qt's other Wayland platform first.
        if [[ $ROW == *-egl ]]; then
            env=('QT_QPA_PLATFORM=wayland-egl;xcb' WAYLAND_DISPLAY="$socket")
        else
            env+=(WAYLAND_DISPLAY="wayland-$mode")
        fi
    fi
    if [[ $ROW == *-no-x ]]; then
        # Neither server works (no X server has that number): one line names both.
        launch '' "${env[@]}" DISPLAY=:64999
        finish
    else
        started=$EPOCHREALTIME
        app_up "${env[@]}"
        say "  note: the window is up on X $(ms_since "$started") ms after the start"
        copy_code
        KEEPER=huevane-keeper
        PROVOKED_AT=$EPOCHREALTIME
        kill -TERM "$APP_PID"
        # Looked at every 2 ms for the figure; finish looks every 50.
        timeout "$BOUND" tail -s 0.002 --pid="$APP_PID" -f /dev/null
        say "  note: closed $(ms_since "$PROVOKED_AT") ms after the SIGTERM"
        finish
    fi
    ;;
*) fail "no row '$ROW'" ;;
esac
say "PASS"
