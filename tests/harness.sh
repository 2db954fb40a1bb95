# shellcheck shell=bash
# The toolkit every test, download and benchmark script sources: reporting, skipping by CI's
# rule, the tools a script needs, background processes and their bounded end, timing, the X
# clipboard, and the one way key sequences are written.
#
# The sourcing script may set, before or after sourcing:
#   HARNESS_TAG    a word put before every line (the download tests name themselves).
#   HARNESS_DEPS   the need in scripts/deps.sh that installs a missing tool ("test" unless set).
#   WORK           its scratch directory; the clipboard reads go there.
# and may define `harness_fail_context`, which a failure runs after its line (stderr), to add
# what the reader needs: the program's stderr, a trace's tail.
#
# Sourcing it twice is harmless.

[[ -n ${HARNESS_LOADED:-} ]] && return 0
HARNESS_LOADED=1

readonly HARNESS_SKIP=77

# --- Reporting -----------------------------------------------------------------------------

harness_line() { printf '%s%s\n' "${HARNESS_TAG:+$HARNESS_TAG: }" "$*"; }
say() { harness_line "$*"; }
check() { harness_line "check: $*"; }
ok() { harness_line "  ok: $*"; }
fail() {
    harness_line "FAIL: $*" >&2
    if declare -F harness_fail_context >/dev/null; then
        harness_fail_context >&2
    fi
    exit 1
}
# A skip says a row did not run. CI installs everything a test needs, so there (CI=true) a skip
# is a failure: green must mean every row ran.
skip() {
    if [[ ${CI:-} == true ]]; then
        harness_line "FAIL: would skip, and CI=true: $*" >&2
        exit 1
    fi
    harness_line "SKIP: $*"
    exit "$HARNESS_SKIP"
}

# restarted PROGRAM WHY: says that an outside program failed on its own (ended, or hung before
# our program ran) and is started once more. Only that may be met by a restart, never a failed
# check of ours; scripts/test.sh names every test that printed this line.
restarted() {
    harness_line "RESTART: $1 failed on its own ($2); starting it once more"
}

# need_tools TOOL...: skips (by the rule above) unless every TOOL is on PATH.
need_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 ||
            skip "$tool is not installed (scripts/deps.sh ${HARNESS_DEPS:-test})"
    done
}

# --- Processes -----------------------------------------------------------------------------

# A busy machine hands out every pid again within seconds, so a pid stays ours only while its
# process has the start time it had when we took it; the cleanup kills no one else's process.
HARNESS_PIDS=()
declare -A HARNESS_STARTED=()
# started_at PID: sets STARTED_AT to the process's start time, empty when it has gone.
started_at() {
    local line fields
    STARTED_AT=
    { read -r line <"/proc/$1/stat"; } 2>/dev/null || return 0
    read -r -a fields <<<"${line##*) }"
    STARTED_AT=${fields[19]:-}
}
# adopt PID: remembers a process for stop_spawned, also one we did not start ourselves.
adopt() {
    started_at "$1"
    HARNESS_STARTED[$1]=${STARTED_AT:--}
    HARNESS_PIDS+=("$1")
}
# still_ours PID: the process remembered under PID still runs, not another that got its pid.
still_ours() {
    local want=${HARNESS_STARTED[$1]-}
    [[ -z "$want" ]] && return 0
    started_at "$1"
    [[ "$want" != - && "$STARTED_AT" == "$want" ]]
}
# pid_running PID: the process runs (a zombie, ended but not yet reaped, does not).
pid_running() {
    local line
    { read -r line <"/proc/$1/stat"; } 2>/dev/null || return 1
    line=${line##*) }
    [[ ${line%% *} != Z ]]
}
# process_name PID: the process's program, for a note about it.
process_name() {
    local name=
    { read -r name <"/proc/$1/comm"; } 2>/dev/null
    printf '%s\n' "${name:-process}"
}

# ended_by DEADLINE PID: waits until the process has ended (or its pid is another's), at the
# most until DEADLINE (in $SECONDS); false when it still runs then.
ended_by() {
    while still_ours "$2" && pid_running "$2"; do
        ((SECONDS < $1)) || return 1
        sleep 0.1
    done
}

# stop_pid PID WHAT [SECONDS]: ends a process this script started and reaps it: SIGTERM, then
# SIGKILL when it has not ended within SECONDS (5 unless told). A program whose main loop has
# hung never runs its SIGTERM handler, and a bare wait on it would never return; one that
# outlives even SIGKILL is left unreaped rather than waited on, and said so (status 1).
stop_pid() {
    local pid=$1 what=$2 limit=${3:-5}
    kill -TERM "$pid" 2>/dev/null
    if ! ended_by $((SECONDS + limit)) "$pid"; then
        printf 'note: %s (pid %s) did not end within %ss of SIGTERM; killing it\n' \
            "$what" "$pid" "$limit"
        kill -KILL "$pid" 2>/dev/null
        if ! ended_by $((SECONDS + limit)) "$pid"; then
            printf 'note: %s (pid %s) is still there %ss after SIGKILL; left behind\n' \
                "$what" "$pid" "$limit"
            return 1
        fi
    fi
    wait "$pid" 2>/dev/null
    return 0
}

# spawn COMMAND...: runs it in the background and remembers it for stop_spawned; the pid is in $!.
spawn() {
    "$@" &
    adopt "$!"
}

# stop_spawned [SECONDS]: stop_pid for every process spawn and adopt remembered, all at once
# (the last first), so that SECONDS (5 unless told) bounds each step for all of them together.
stop_spawned() {
    local limit=${1:-5} i pid deadline
    for ((i = ${#HARNESS_PIDS[@]} - 1; i >= 0; i--)); do
        still_ours "${HARNESS_PIDS[i]}" && kill "${HARNESS_PIDS[i]}" 2>/dev/null
    done
    deadline=$((SECONDS + limit))
    for pid in "${HARNESS_PIDS[@]}"; do
        ended_by "$deadline" "$pid" && continue
        printf 'note: %s (pid %s) did not end within %ss of SIGTERM; killing it\n' \
            "$(process_name "$pid")" "$pid" "$limit"
        kill -9 "$pid" 2>/dev/null
    done
    deadline=$((SECONDS + limit))
    for pid in "${HARNESS_PIDS[@]}"; do
        if ! ended_by "$deadline" "$pid"; then
            printf 'note: %s (pid %s) is still there %ss after SIGKILL; left behind\n' \
                "$(process_name "$pid")" "$pid" "$limit"
            continue
        fi
        wait "$pid" 2>/dev/null
    done
    HARNESS_PIDS=()
    HARNESS_STARTED=()
}

# app_exited: the program a script started as APP_PID has ended; APP_STATUS is then its exit
# status (bash keeps a reaped child's status for wait).
APP_STATUS=
app_exited() {
    [[ -n "$APP_STATUS" ]] && return 0
    pid_running "$APP_PID" && return 1
    wait "$APP_PID" 2>/dev/null
    APP_STATUS=$?
    return 0
}

# --- Waits and time ------------------------------------------------------------------------
# Every wait polls a condition against a deadline and, when the deadline passes, fails saying
# what it waited for. The sourcing script may set
#   WAIT_DEADLINE   the seconds any single condition may take to come true (20 unless set).
#   WAIT_NOTE       a file where wait_for keeps the wait in progress ("DEADLINE DESCRIPTION",
#                   DEADLINE in $EPOCHSECONDS; empty between waits), for a watchdog that tells
#                   a check that blocks from one that is slow.

# wait_for DESCRIPTION COMMAND...: polls COMMAND until it succeeds; fails after the deadline.
wait_for() {
    local what=$1 limit=${WAIT_DEADLINE:-20} outer=
    shift
    local deadline=$((SECONDS + limit))
    if [[ -n ${WAIT_NOTE:-} ]]; then
        # A wait inside a condition hands the note back to the wait around it.
        { read -r outer <"$WAIT_NOTE"; } 2>/dev/null
        printf '%s %s\n' "$((EPOCHSECONDS + limit))" "$what" >"$WAIT_NOTE"
    fi
    until "$@"; do
        ((SECONDS < deadline)) || fail "timed out after ${limit}s waiting for $what"
        sleep 0.1
    done
    [[ -z ${WAIT_NOTE:-} ]] || printf '%s\n' "$outer" >"$WAIT_NOTE"
}


# ms_since START: whole milliseconds from START, an $EPOCHREALTIME, until now.
ms_since() { awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%d", (b - a) * 1000 }'; }

# --- The X clipboard -----------------------------------------------------------------------

# x_clip_out [-d DISPLAY] [TARGET]: what the owner of the clipboard on DISPLAY ($DISPLAY unless
# told) gives for TARGET (its text unless told), into $WORK/clip; false when no one owns it,
# the owner does not offer TARGET, or it does not answer within 10 s.
x_clip_out() {
    local display=${DISPLAY:-}
    [[ ${1:-} == -d ]] && { display=$2; shift 2; }
    DISPLAY=$display timeout -k 5 10 xclip -o -selection clipboard ${1:+-t "$1"} \
        >"${WORK:?}/clip" 2>/dev/null
}
# x_clip TEXT [DISPLAY]: the clipboard on DISPLAY ($DISPLAY unless told) gives TEXT.
x_clip() {
    x_clip_out ${2:+-d "$2"} || return 1
    [[ "$(cat "$WORK/clip")" == "$1" ]]
}

# --- Keys ----------------------------------------------------------------------------------
# A key sequence is written one way everywhere: xdotool's words, each a key by its X keysym
# name, with modifiers joined by '+' ("Tab Left shift+Tab Return", "ctrl+p"). xdotool takes
# them as they are; keys_wtype and keys_keysyms turn them into what wtype and e2e_remotekeys
# take.

# keys_wtype KEY...: sets WTYPE_ARGS to the wtype arguments for the sequence.
keys_wtype() {
    local word mods mod
    WTYPE_ARGS=()
    for word in "$@"; do
        IFS=+ read -r -a mods <<<"$word"
        for mod in "${mods[@]:0:${#mods[@]}-1}"; do WTYPE_ARGS+=(-M "$mod"); done
        WTYPE_ARGS+=(-k "${mods[-1]}")
        for mod in "${mods[@]:0:${#mods[@]}-1}"; do WTYPE_ARGS+=(-m "$mod"); done
    done
}

# The keysyms of the names the scripts use; a single character is its own keysym (Latin-1).
declare -A HARNESS_KEYSYM=(
    [shift]=0xffe1 [ctrl]=0xffe3 [alt]=0xffe9 [super]=0xffeb
    [Tab]=0xff09 [Return]=0xff0d [Escape]=0xff1b [space]=0x20 [BackSpace]=0xff08
    [Left]=0xff51 [Up]=0xff52 [Right]=0xff53 [Down]=0xff54 [Home]=0xff50 [End]=0xff57
    [F4]=0xffc1
)
# keys_keysyms KEY...: sets KEYSYMS to the sequence as e2e_remotekeys takes it, one word a key
# ("0xffe1+0xff09"); fails on a name it does not know.
keys_keysyms() {
    local word part parts out
    KEYSYMS=()
    for word in "$@"; do
        IFS=+ read -r -a parts <<<"$word"
        out=
        for part in "${parts[@]}"; do
            if [[ -n ${HARNESS_KEYSYM[$part]:-} ]]; then
                out+=+${HARNESS_KEYSYM[$part]}
            elif ((${#part} == 1)); then
                out+=+$(printf '0x%x' "'$part")
            else
                fail "no keysym known for '$part' (tests/harness.sh)"
            fi
        done
        KEYSYMS+=("${out#+}")
    done
}
