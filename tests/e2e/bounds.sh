#!/usr/bin/env bash
# The end-to-end scripts end by their own bounds, with a line that says what they waited for:
# a compositor that hangs at start and ignores SIGTERM, a check that blocks inside a wait, and
# a step outside any wait that blocks past the test's limit. Each row runs a small fixture
# through the real lib.sh (the first the real gnome_shell.sh, with a stand-in shell) and
# expects it to fail promptly, say why, and leave none of its processes behind.
# Usage: bounds.sh HUEVANE E2E_REMOTEKEYS
source "$(dirname "$0")/lib.sh"
need_tools dbus-daemon gdbus Xwayland xclip xdotool wl-paste convert
e2e_begin "${1:-}"
REMOTEKEYS=${2:-}
[[ -n "$REMOTEKEYS" && -x "$REMOTEKEYS" ]] || fail "no e2e_remotekeys given: '${REMOTEKEYS}'"
here=$(cd "$(dirname "$0")" && pwd)

# Stand-ins write their pids to $WORK/pids; a fixture that leaves one running fails its row.
mkdir -p "$WORK/bin"
cat >"$WORK/bin/gnome-shell" <<STANDIN
#!/usr/bin/env bash
# A shell whose start hangs: it never answers on the bus, and ignores SIGTERM.
echo \$\$ >>"$WORK/pids"
trap '' TERM
exec sleep 1000
STANDIN
cat >"$WORK/blocked_check.sh" <<FIXTURE
source "$here/lib.sh"
e2e_begin "$HUEVANE"
mkfifo "\$WORK/fifo"
# Like a client of a server that stopped answering: its reply never comes.
reply() { got=\$(cat "\$WORK/fifo"); [[ -n \$got ]]; }
wait_for "a reply on a pipe nobody writes" reply
FIXTURE
cat >"$WORK/blocked_step.sh" <<FIXTURE
source "$here/lib.sh"
e2e_begin "$HUEVANE"
bash -c 'echo \$\$ >>"$WORK/pids"; trap "" TERM; exec sleep 1000'
FIXTURE
: >"$WORK/pids"
chmod +x "$WORK/bin/gnome-shell"

# row NAME ENVIRONMENT COMMAND LINE...: runs COMMAND (words) with ENVIRONMENT (words) added,
# and expects it to fail within its bounds, print each LINE (a grep pattern) and leave none of
# the stand-ins running.
row() {
    local name=$1 env_words command_words started status took line pid
    read -r -a env_words <<<"$2"
    read -r -a command_words <<<"$3"
    shift 3
    check "$name"
    : >"$WORK/pids"
    started=$SECONDS
    # The fixtures' own bounds are seconds; this one says when they were not honoured.
    timeout -k 5 120 env -u E2E_TEST_TIMEOUT "${env_words[@]}" bash "${command_words[@]}" \
        >"$WORK/row.out" 2>&1 </dev/null
    status=$?
    took=$((SECONDS - started))
    ((status != 124 && status != 137)) ||
        fail "$name: still running after 120s: $(tail -n 5 "$WORK/row.out")"
    ((status != 0)) || fail "$name: the fixture passed: $(tail -n 5 "$WORK/row.out")"
    for line in "$@"; do
        grep -q -- "$line" "$WORK/row.out" ||
            fail "$name: no line '$line' in what it printed:"$'\n'"$(cat "$WORK/row.out")"
    done
    # A stand-in the fixture has killed may take a moment to go on a busy machine.
    stand_ins_gone() {
        for pid in $(cat "$WORK/pids"); do pid_running "$pid" && return 1; done
        return 0
    }
    for _ in {1..50}; do stand_ins_gone && break; sleep 0.1; done
    for pid in $(cat "$WORK/pids"); do
        if pid_running "$pid"; then
            kill -KILL "$pid"
            fail "$name: its stand-in (pid $pid) was left running"
        fi
    done
    ok "ended in ${took}s with status $status, saying why; nothing left running"
}

row "a hung compositor start, deaf to SIGTERM, is killed, restarted once, then fails" \
    "PATH=$WORK/bin:$PATH E2E_DEADLINE=2" "$here/gnome_shell.sh $HUEVANE $REMOTEKEYS" \
    'the hung GNOME Shell (pid [0-9]*) did not end within 5s of SIGTERM; killing it' \
    'RESTART: GNOME Shell failed on its own (hung' \
    'FAIL: GNOME Shell: hung: no answer on its session bus within 6s'
row "a check that blocks inside a wait ends past the wait's deadline, naming it" \
    "E2E_DEADLINE=2 E2E_BLOCKED_GRACE=3" "$WORK/blocked_check.sh" \
    "FAIL: a check has blocked [0-9]*s past its wait's deadline; waiting for: a reply on a pipe" \
    '^ *[0-9]* *[0-9]* cat .*/fifo$'
row "a step outside any wait, deaf to SIGTERM, ends at the test's own bound" \
    "E2E_TEST_TIMEOUT=10 E2E_TEST_MARGIN=4" "$WORK/blocked_step.sh" \
    "FAIL: the test ran 6s, its own bound (4 s inside CTest's); waiting for: nothing" \
    '^ *[0-9]* *[0-9]* sleep 1000$'

say "PASS"
