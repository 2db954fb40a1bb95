# Shared by the Windows test scripts (sourced): a Wine session on a private X server with
# openbox, huevane.exe started in it with its trace, and the test helper. When
# scripts/test-windows.sh has started a session (HUEVANE_WINE_SESSION), every script uses it;
# otherwise a script starts its own and ends it when done.
#
# Waits poll a condition against a generous deadline; the few fixed pauses only watch that
# nothing happens, and most of those are replaced by a sentinel event.

set -u -o pipefail
# shellcheck source=tests/harness.sh
source "$(dirname "${BASH_SOURCE[0]}")/../harness.sh"
# shellcheck source=tests/xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/../xsession.sh"
HARNESS_DEPS=windows

WIN_DEADLINE=${WIN_DEADLINE:-30}
WAIT_DEADLINE=$WIN_DEADLINE
WORK=
APP_PID=
APP_WIN=
APP_STATUS=
CLIENT_X=
CLIENT_Y=

# What a failure adds: the end of the program's trace.
harness_fail_context() {
    if [[ -n "$WORK" && -s "$WORK/app.err" ]]; then
        printf -- '--- trace of huevane.exe (last 30 lines):\n'
        tail -n 30 "$WORK/app.err"
    fi
}

win_cleanup() {
    local status=$?
    trap - EXIT HUP INT TERM
    stop_spawned 5
    if [[ -n "${WIN_OWN_SESSION:-}" ]]; then
        wine_session_stop
    fi
    [[ -n "$WORK" ]] && rm -rf "$WORK"
    exit "$status"
}

# --- The session: X server, window manager, Wine prefix ------------------------------------

# wine_session_start DIR: Xvfb (a screen of WIN_SCREEN, 1024x768x24 unless set) and openbox on
# a free display, a fresh Wine prefix in DIR with
# the layout's Japanese faces replaced by IPA Gothic, and a keep-alive Win32 process that holds
# the prefix's server and desktop up for the whole session (a program started right after
# wineboot would otherwise wait for its window, and the clipboard would go when the last
# program ends). Exports DISPLAY and WINEPREFIX; writes DIR/env for the scripts.
wine_session_start() {
    local dir=$1 helper=$2
    need_tools Xvfb openbox xdotool xprop wine wineserver
    # The session outlives this script when test-windows.sh shares it, so its servers are
    # remembered in pid files of the session, not among the spawned.
    session_spawn() {
        "$@" &
        echo $! >"$dir/${1,,}.pid"
    }
    XSESSION_SPAWN=session_spawn xsession_start --wm --screen "${WIN_SCREEN:-1024x768x24}" \
        "$dir" -noreset

    export WINEPREFIX="$dir/prefix" WINEARCH=win64 WINEDEBUG=-all
    # No Mono or Gecko installer prompts in a fresh prefix.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    local started=$SECONDS
    # Wine's loader now and then fails to place its system in a fresh prefix on a busy machine
    # ("could not load kernel32.dll"): Wine's own failure, met by one more fresh prefix.
    if ! wineboot --init >"$dir/wineboot.log" 2>&1; then
        restarted wineboot "$(tail -n 1 "$dir/wineboot.log")"
        wineserver -k >/dev/null 2>&1
        rm -rf "$WINEPREFIX"
        wineboot --init >"$dir/wineboot.log" 2>&1 || { cat "$dir/wineboot.log" >&2; return 1; }
    fi
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'ＭＳ Ｐゴシック' /d IPAPGothic /f \
        >>"$dir/wineboot.log" 2>&1
    wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'ＭＳ ゴシック' /d IPAGothic /f \
        >>"$dir/wineboot.log" 2>&1
    # A program that crashes ends at once, as it would on Windows with no debugger, instead of
    # waiting in winedbg's dialog: a test sees the crash, not a timeout.
    wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
        >>"$dir/wineboot.log" 2>&1
    mkfifo "$dir/keepalive"
    : >"$dir/keepalive.out"
    wine "$helper" wait <"$dir/keepalive" >"$dir/keepalive.out" 2>&1 &
    echo $! >"$dir/keepalive.pid"
    # Held open by this shell: the helper waits until it is closed.
    exec 9>"$dir/keepalive"
    keepalive_up() { grep -q waiting "$dir/keepalive.out"; }
    wait_for "the keep-alive process" keepalive_up
    say "Wine session in $dir on $DISPLAY, prefix ready in $((SECONDS - started)) s"
    printf 'export DISPLAY=%q WINEPREFIX=%q WINEARCH=win64 WINEDLLOVERRIDES=%q\n' \
        "$DISPLAY" "$WINEPREFIX" "$WINEDLLOVERRIDES" >"$dir/env"
}

wine_session_stop() {
    local dir=${HUEVANE_WINE_SESSION:-} name
    [[ -n "$dir" && -d "$dir" ]] || return 0
    # Also from an EXIT trap of a `set -e` script: nothing here may end it early.
    exec 9>&-
    WINEPREFIX="$dir/prefix" wineserver -k >/dev/null 2>&1 || true
    for name in keepalive openbox xvfb; do
        if [[ -f "$dir/$name.pid" ]]; then
            kill "$(cat "$dir/$name.pid")" 2>/dev/null || true
        fi
    done
    wait 2>/dev/null || true
    rm -rf "$dir" || true
}

# win_begin BUILD_DIR: the scratch directory and the session (shared or our own).
win_begin() {
    BUILD=$(realpath "${1:?build directory}")
    HUEVANE="$BUILD/huevane.exe"
    HELPER="$BUILD/tests/win32/winhelper.exe"
    [[ -f "$HUEVANE" ]] || fail "no $HUEVANE"
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/huevane-wine.XXXXXX") ||
        fail "cannot make a scratch directory"
    trap win_cleanup EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
    if [[ -n "${HUEVANE_WINE_SESSION:-}" && -f "$HUEVANE_WINE_SESSION/env" ]]; then
        # shellcheck disable=SC1091
        source "$HUEVANE_WINE_SESSION/env"
    else
        HUEVANE_WINE_SESSION=$WORK/session
        WIN_OWN_SESSION=1
        wine_session_start "$HUEVANE_WINE_SESSION" "$HELPER" || fail "cannot start a Wine session"
    fi
    export WINEDEBUG=-all
}

# helper ARGS...: the test helper's output, carriage returns dropped.
helper() { wine "$HELPER" "$@" 2>/dev/null | tr -d '\r'; }

# same_geometry QT_GEOMETRY WINHELPER_GEOMETRY: fails unless every control stands where the Qt
# window has it. Leaves the sorted Win32 boxes in $WORK/win32-geometry.
same_geometry() {
    local qt_geometry=$1 differences
    tail -n +4 "$2" | sort >"$WORK/win32-geometry"
    grep -v '^client ' "$qt_geometry" | sort >"$WORK/qt-geometry"
    # Exact, but for one thing: a label's box is its text's extent, measured by each toolkit in
    # the same face. The faces have no bold style, and the platform's synthetic bold is one pixel
    # wider than FreeType's, so a label may be up to one pixel wider here.
    differences=$(join "$WORK/qt-geometry" "$WORK/win32-geometry" | awk '
        { same = $2 == $6 && $3 == $7 && $5 == $9
          width = $1 ~ /^Label/ ? ($8 - $4 >= 0 && $8 - $4 <= 1) : $4 == $8
          if (!(same && width))
              print "  " $1 ": Qt " $2 "," $3 " " $4 "x" $5 ", Win32 " $6 "," $7 " " $8 "x" $9 }')
    [[ -z "$differences" ]] || fail "the windows differ:"$'\n'"$differences"
    [[ $(join "$WORK/qt-geometry" "$WORK/win32-geometry" | wc -l) -eq \
        $(wc -l <"$WORK/qt-geometry") &&
        $(wc -l <"$WORK/qt-geometry") -eq $(wc -l <"$WORK/win32-geometry") ]] ||
        fail "the windows have different controls: $(diff <(cut -d' ' -f1 "$WORK/qt-geometry") \
            <(cut -d' ' -f1 "$WORK/win32-geometry") | xargs)"
}

# --- The program ---------------------------------------------------------------------------

# The program's trace: what it told a debugger, one line each.
trace_lines() { sed -n 's/.*OutputDebugStringA "huevane: \(.*\)\\n"$/\1/p' "$WORK/app.err"; }
trace_count() { trace_lines | grep -cxF "$1"; }
# mark: remembers how far the trace has got; since_mark: the lines after it.
mark() { MARK=$(trace_lines | wc -l); }
since_mark() { trace_lines | tail -n +$((MARK + 1)); }
traced_since_mark() { since_mark | grep -qxF "$1"; }
wait_trace() { wait_for "huevane to trace '$1'" traced_since_mark "$1"; }


# start_app: huevane.exe with its trace, until its window is mapped and active. Sets APP_PID,
# APP_WIN (the X window of the client area), CLIENT_X and CLIENT_Y.
start_app() {
    : >"$WORK/app.err"
    APP_STATUS=
    MARK=0
    WINEDEBUG=-all,+timestamp,+debugstr wine "$HUEVANE" >"$WORK/app.out" 2>"$WORK/app.err" &
    APP_PID=$!
    adopt "$APP_PID"
    local started=$EPOCHREALTIME
    active_traced() {
        app_exited && fail "huevane.exe ended during start-up with status $APP_STATUS"
        traced_since_mark active
    }
    wait_for "the window to be active" active_traced
    find_window() {
        APP_WIN=$(xdotool search --onlyvisible --classname '^huevane\.exe$' 2>/dev/null | head -n 1)
        [[ -n "$APP_WIN" ]]
    }
    wait_for "the window to be mapped" find_window
    # Active for openbox is not yet the X input focus, and a key sent before that is lost.
    is_active() {
        [[ "$(xdotool getactivewindow 2>/dev/null)" == "$APP_WIN" &&
            "$(xdotool getwindowfocus -f 2>/dev/null)" == "$APP_WIN" ]]
    }
    wait_for "openbox to give the window the focus" is_active
    read -r CLIENT_X CLIENT_Y < <(window_origin "$APP_WIN")
    keyboard_ready
    START_MS=$(ms_since "$started")
    mark
    say "huevane.exe (pid $APP_PID) active at client ($CLIENT_X,$CLIENT_Y) after $START_MS ms"
}

# A key sent to a program that is not yet taking keys is lost without a trace, and every later
# check would then wait in vain. So the scripts begin with a key that shows it arrived: Tab to
# the red slider (pressed again, said out loud, if it did not), and Shift+Tab back to
# "Clipboard". No handler runs, and the focus is where it started.
keyboard_ready() {
    local tries
    for tries in 1 2 3 4 5; do
        mark
        key Tab
        local deadline=$((SECONDS + 3))
        while ((SECONDS < deadline)) && ! traced_since_mark "focus ScrollBar1"; do sleep 0.05; done
        traced_since_mark "focus ScrollBar1" && break
        say "  note: Tab was lost; pressing it once more"
    done
    traced_since_mark "focus ScrollBar1" || fail "the window takes no keys"
    mark
    key shift+Tab
    wait_trace "focus Button1"
}

# Closes the window as a user does (Alt+F4) and expects status 0.
close_app() {
    xdotool windowactivate --sync "$APP_WIN" >/dev/null 2>&1
    xdotool key alt+F4
    local deadline=$((SECONDS + WIN_DEADLINE))
    until app_exited; do
        ((SECONDS < deadline)) || fail "huevane.exe still runs ${WIN_DEADLINE}s after Alt+F4"
        sleep 0.05
    done
    [[ "$APP_STATUS" == 0 ]] || fail "huevane.exe ended with status $APP_STATUS, expected 0"
}

# still_works [X Y]: the closing row of a script that changed the window's surroundings: a press
# on Shape4 (at X Y of the client area, its place at 96 DPI unless told) paints its green, and
# Alt+F4 ends the program with status 0.
still_works() {
    check "the window still works: a swatch press and Alt+F4"
    mark
    click "${1:-144}" "${2:-192}" 1
    wait_trace "paint code #008000"
    close_app
    ok "Shape4 gave #008000; status 0"
}

# Mouse on a point of the client area. click X Y [BUTTON]; press/release X Y [BUTTON]. The X
# server takes the motion and the button in order, so there is nothing to wait for between
# them (`mousemove --sync` to where the pointer already is waits for a motion that never comes).
click() { xdotool mousemove $((CLIENT_X + $1)) $((CLIENT_Y + $2)) click "${3:-1}"; }
press() { xdotool mousemove $((CLIENT_X + $1)) $((CLIENT_Y + $2)) mousedown "${3:-1}"; }
release() { xdotool mouseup "${1:-1}"; }
# key KEY...: keys as a user types them, in tests/harness.sh's words. Not --clearmodifiers:
# xdotool lets go of every held mouse button with the modifiers, a release no user made.
key() { xdotool key "$@"; }

# The code the last paint of the code panel showed.
painted_code() { trace_lines | sed -n 's/^paint code //p' | tail -n 1; }

# The control that took the focus last.
focused() { trace_lines | sed -n 's/^focus //p' | tail -n 1; }

# start_held FD NAME WORD WHAT PROGRAM ARGS...: starts the Win32 PROGRAM with its input a pipe
# this shell holds open on FD (7 or 8), so that it runs until `exec FD>&-`, and waits for WHAT:
# its output, in $WORK/NAME.out, to hold WORD.
start_held() {
    local fd=$1 name=$2 word=$3 what=$4
    shift 4
    rm -f "$WORK/$name" "$WORK/$name.out"
    mkfifo "$WORK/$name"
    : >"$WORK/$name.out"
    wine "$@" <"$WORK/$name" >"$WORK/$name.out" 2>/dev/null &
    adopt "$!"
    case $fd in
    7) exec 7>"$WORK/$name" ;;
    8) exec 8>"$WORK/$name" ;;
    *) fail "start_held: no descriptor $fd" ;;
    esac
    wait_for "$what" grep -q "$word" "$WORK/$name.out"
}

# --- The failure report ----------------------------------------------------------------------

# True once the report's box is up; its lines (caption, text, icon, buttons, owner) are in
# $WORK/report.
report_up() { helper report >"$WORK/report" && grep -q '^text ' "$WORK/report"; }

# Dismisses the report with Enter, as a user would, and waits for it to close. The key goes to
# the focused window, as a user's key does: a key sent to a window directly reaches Wine without
# its release, and Wine would take the next Return for a held key's repeat.
dismiss_report() {
    local box
    box=$(xdotool search --onlyvisible --name '^Huevane$' | grep -vx "${APP_WIN:-none}" |
        head -n 1)
    [[ -n "$box" ]] || fail "no X window for the report"
    box_active() { [[ "$(xdotool getwindowfocus -f 2>/dev/null)" == "$box" ]]; }
    xdotool windowactivate "$box" >/dev/null 2>&1
    wait_for "the report to take the focus" box_active
    key Return
    report_gone() { ! helper report >/dev/null; }
    wait_for "the report to close" report_gone
}
