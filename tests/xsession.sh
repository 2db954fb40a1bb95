# shellcheck shell=bash
# A private X server on a free display and, if asked, openbox on it: shared by the end-to-end
# tests, the Wine tests, the tests of the Windows downloads and the Windows benchmark (sourced).
#
# It brings tests/harness.sh (fail, wait_for, stop_pid ...). The sourcing script may set
#   XSESSION_SPAWN  a function that runs its arguments in the background and remembers the pid
#                   for the script's cleanup; `$!` must hold the pid when it returns. Unless
#                   set, the pids go into XSESSION_PIDS, and xsession_stop ends them.

# shellcheck source=tests/harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness.sh"

XSESSION_PIDS=()
xsession_remember() {
    "$@" &
    XSESSION_PIDS+=("$!")
}

# xsession_stop: ends the servers xsession_remember started, the window manager first.
xsession_stop() {
    local i
    for ((i = ${#XSESSION_PIDS[@]} - 1; i >= 0; i--)); do
        stop_pid "${XSESSION_PIDS[i]}" "$(process_name "${XSESSION_PIDS[i]}")" || true
    done
    XSESSION_PIDS=()
}

# xsession_start [--wm] [--screen WxHxD] [--auth FILE] DIR [SERVER_ARGS...]: starts Xvfb on a
# display number nobody uses (the server picks it and writes it to DIR/display) and exports
# DISPLAY once the server answers. With --auth the server admits only the holders of FILE's
# cookie (written before), and the wait ends at the display number: only the caller, holding the
# cookie, can tell that the server answers.
# With --wm openbox comes up too, with the system's default configuration (Alt+F4 closes the
# focused window). Xvfb's pid is in XSESSION_XVFB_PID.
xsession_start() {
    local wm=false screen=1024x768x24 auth=() dir spawn=${XSESSION_SPAWN:-xsession_remember}
    while (($#)); do
        case $1 in
        --wm) wm=true ;;
        --screen) screen=$2 && shift ;;
        --auth) auth=(-auth "$2") && shift ;;
        *) break ;;
        esac
        shift
    done
    dir=$1
    shift
    mkdir -p "$dir"
    : >"$dir/display"
    "$spawn" Xvfb -displayfd 3 "${auth[@]}" -screen 0 "$screen" -nolisten tcp "$@" \
        3>"$dir/display" 2>"$dir/xvfb.log"
    XSESSION_XVFB_PID=$!
    xsession_numbered() {
        kill -0 "$XSESSION_XVFB_PID" 2>/dev/null ||
            fail "Xvfb ended: $(tail -n 3 "$dir/xvfb.log")"
        grep -qE '^[0-9]+$' "$dir/display"
    }
    wait_for "Xvfb to report its display" xsession_numbered
    DISPLAY=":$(head -n 1 "$dir/display")"
    export DISPLAY
    ((${#auth[@]})) && return 0
    wait_for "the X server on $DISPLAY" xprop -root -len 1 _NET_ACTIVE_WINDOW >/dev/null 2>&1
    $wm || return 0
    # openbox names itself on the root window before it takes map requests; the startup command
    # runs once it does. A window mapped in between may never be managed.
    mkdir -p "$dir/openbox-config"
    local wm_pid wm_starts=0
    xsession_wm_start() {
        rm -f "$dir/openbox.ready"
        XDG_CONFIG_HOME="$dir/openbox-config" "$spawn" openbox --sm-disable \
            --startup "touch '$dir/openbox.ready'" >>"$dir/openbox.log" 2>&1
        wm_pid=$!
        wm_starts=$((wm_starts + 1))
    }
    xsession_managed() {
        if ! kill -0 "$wm_pid" 2>/dev/null; then
            local why server=answers
            why=$(tail -n 3 "$dir/openbox.log")
            kill -0 "$XSESSION_XVFB_PID" 2>/dev/null || server="has ended: $(tail -n 3 \
                "$dir/xvfb.log")"
            [[ $server != answers ]] || xprop -root -len 1 _NET_ACTIVE_WINDOW >/dev/null 2>&1 ||
                server="runs, but no longer answers"
            # Seen once beside another whole suite, with the server still up; a second start
            # tells a passing refusal from a lasting one.
            if [[ $server == answers ]] && ((wm_starts < 2)); then
                restarted openbox "ended before it managed $DISPLAY: $why"
                xsession_wm_start
                return 1
            fi
            fail "openbox ended before it managed $DISPLAY (the server $server): $why"
        fi
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' &&
            [[ -e "$dir/openbox.ready" ]]
    }
    : >"$dir/openbox.log"
    xsession_wm_start
    # Its start reads the fonts and the theme: seconds on a machine busy with other suites.
    WAIT_DEADLINE=$((3 * ${WAIT_DEADLINE:-20})) \
        wait_for "openbox to manage $DISPLAY" xsession_managed
}

# window_origin WINDOW: "X Y", the absolute position of the window's top-left corner.
window_origin() {
    xwininfo -id "$1" |
        awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print x, y}'
}
# window_size WINDOW: "WxH".
window_size() {
    xwininfo -id "$1" 2>/dev/null | awk '/^ *Width:/{w=$2} /^ *Height:/{h=$2} END{print w "x" h}'
}
