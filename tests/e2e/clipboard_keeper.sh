#!/usr/bin/env bash
# The keeper that serves the copied code after the program has gone: the keeper program on its
# own (what it offers, when it gives way, when it ends), and the program with a keeper that
# fails, found where an installed program finds it.
# Usage: clipboard_keeper.sh HUEVANE KEEPER CLIPMANAGER CLIPPROBE
source "$(dirname "$0")/lib.sh"
need_tools Xvfb openbox xdotool xclip xprop xwininfo import convert
[[ -n "${2:-}" && -x "${2:-}" ]] || skip "huevane-keeper was not built (needs libxcb1-dev)"
[[ -n "${3:-}" && -x "${3:-}" ]] || skip "the test clipboard helper was not built (needs libxcb1-dev)"
[[ -n "${4:-}" && -x "${4:-}" ]] || skip "the test clipboard probe was not built (needs libxcb1-dev)"
keeper_binary=$2
helper=$3
probe=$4
e2e_begin "${1:-}"
start_x

readonly CLOSING_LIMIT_MS=3000

# Gone, or a zombie nobody has reaped yet: either way it serves nothing.
keeper_gone() { [[ ! -e "/proc/$1" || "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)" == Z ]]; }
rss_kib() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }

check "the keeper's command line is checked"
for arguments in "" "soon" "-5" "1 2" "99999999999"; do
    # shellcheck disable=SC2086 # the words are the arguments
    printf x | "$keeper_binary" $arguments >/dev/null 2>"$WORK/keeper.err"
    status=$?
    [[ $status == 64 ]] || fail "arguments '$arguments': status $status, expected 64"
    grep -q usage "$WORK/keeper.err" || fail "arguments '$arguments': no usage line"
done
ok "status 64 and a usage line for each wrong command line"

check "a keeper dated before another program's copy gives way to it"
: >"$WORK/copier.log"
spawn "$helper" copy newer >"$WORK/copier.log" 2>&1
copier=$!
copier_owns() { grep -qx owned "$WORK/copier.log"; }
wait_for "the other program to own the clipboard" copier_owns
printf older | "$keeper_binary" 1
status=$?
[[ $status == 2 ]] || fail "the keeper ended with status $status, expected 2 (superseded)"
expect_clip_exactly newer "after the stale keeper"
mapfile -t keepers < <(keeper_pids)
((${#keepers[@]} == 0)) || fail "a keeper runs after giving way: ${keepers[*]}"
ok "status 2, the newer copy stays"

check "a keeper dated now takes the clipboard and offers the text in every text form"
# The words, as UTF-8: what UTF8_STRING must give, what STRING must give (Latin-1, or nothing
# when the text does not fit it), and what TEXT must give.
while IFS='|' read -r name text string textual; do
    printf '%b' "$text" | "$keeper_binary" 0
    status=$?
    [[ $status == 0 ]] || fail "$name: the keeper ended with status $status"
    mapfile -t keepers < <(keeper_pids)
    ((${#keepers[@]} == 1)) || fail "$name: ${#keepers[@]} keepers serve the text"
    x_clip_out TARGETS || fail "$name: TARGETS cannot be read"
    for target in TARGETS TIMESTAMP MULTIPLE UTF8_STRING text/plain text/plain\;charset=utf-8 \
        STRING TEXT; do
        grep -qxF "$target" "$WORK/clip" || fail "$name: $target is not offered: $(xargs <"$WORK/clip")"
    done
    for target in UTF8_STRING text/plain 'text/plain;charset=utf-8'; do
        x_clip_out "$target" && cmp -s "$WORK/clip" <(printf '%b' "$text") ||
            fail "$name: $target gives $(od -c "$WORK/clip" | head -n 2)"
    done
    if [[ "$string" == none ]]; then
        x_clip_out STRING && fail "$name: STRING gives $(od -c "$WORK/clip" | head -n 2)"
    else
        x_clip_out STRING && cmp -s "$WORK/clip" <(printf '%b' "$string") ||
            fail "$name: STRING gives $(od -c "$WORK/clip" | head -n 2)"
    fi
    x_clip_out TEXT && cmp -s "$WORK/clip" <(printf '%b' "$textual") ||
        fail "$name: TEXT gives $(od -c "$WORK/clip" | head -n 2)"
    # xclip shows an INTEGER as its decimal digits.
    x_clip_out TIMESTAMP && grep -qxE '[1-9][0-9]*' "$WORK/clip" ||
        fail "$name: TIMESTAMP gives $(od -c "$WORK/clip" | head -n 2)"
    keeper=${keepers[0]}
    ok "$name"
    take_clipboard "next"
    wait_for "$name: the keeper $keeper to end once another program copied" keeper_gone "$keeper"
    for pid in $(display_processes xclip -selection clipboard -i); do kill "$pid"; done
done <<'CASES'
a colour code|#FF8000|#FF8000|#FF8000
Latin-1 text|caf\xc3\xa9|caf\xe9|caf\xe9
text beyond Latin-1|\xe8\x89\xb2 #1|none|\xe8\x89\xb2 #1
CASES
kill "$copier" 2>/dev/null
ok "each keeper ended when another program copied"

check "a keeper stands forged events and floods of requests"
# Under AddressSanitizer freed memory waits in a quarantine, which would count as growth.
printf '#0000FF' | ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0 \
    "$keeper_binary" 0 || fail "the keeper ended with status $?"
mapfile -t keepers < <(keeper_pids)
keeper=${keepers[0]}
# Any client can send the keeper a SelectionClear of its own making.
"$probe" clear >/dev/null || fail "the forged clear could not be sent"
sleep 0.5
keeper_gone "$keeper" && fail "a forged SelectionClear ended the keeper"
expect_clip_exactly "#0000FF" "after a forged SelectionClear"
ok "a forged SelectionClear changes nothing"
# Requests faster than the server takes the answers: the keeper answers some and drops the
# rest, rather than hoarding them (the old keeper grew by about 110 bytes a request, and kept
# them).
before=$(rss_kib "$keeper")
floods=()
for ((i = 0; i < 4; i++)); do
    "$probe" flood 200000 >/dev/null &
    floods+=("$!")
done
wait "${floods[@]}"
expect_clip_exactly "#0000FF" "after a flood of requests"
grown=$(($(rss_kib "$keeper") - before))
((grown < 8192)) || fail "the keeper grew by $grown KiB under 800,000 requests"
ok "after 800,000 requests the keeper has grown by $grown KiB and still serves #0000FF"
# A client with more requests outstanding than the keeper keeps for it: each one over gets a
# refusal at once rather than nothing, which would leave the client to its own timeout. The
# keeper is held still meanwhile, so that all of them wait for it at once.
kill -STOP "$keeper"
"$probe" burst 200 >"$WORK/burst" &
burst=$!
burst_sent() { grep -qx sent "$WORK/burst"; }
wait_for "the burst of requests to be sent" burst_sent
kill -CONT "$keeper"
wait "$burst" || fail "the keeper left requests unanswered: $(tail -n 1 "$WORK/burst")"
grep -qE '^answered 200 of 200, [1-9][0-9]* refused$' "$WORK/burst" ||
    fail "the burst: $(tail -n 1 "$WORK/burst")"
ok "200 requests at once: $(tail -n 1 "$WORK/burst")"
# Requests that reach the keeper together with the loss of the clipboard were made while it was
# the owner: they are answered before it ends, not left to their askers' timeouts.
kill -STOP "$keeper"
"$probe" burst 20 take >"$WORK/takeover" &
takeover=$!
takeover_sent() { grep -qx sent "$WORK/takeover"; }
wait_for "the requests and the take-over to be sent" takeover_sent
kill -CONT "$keeper"
wait "$takeover" ||
    fail "requests from before another program copied: $(tail -n 1 "$WORK/takeover")"
grep -qx 'answered 20 of 20, 0 refused' "$WORK/takeover" ||
    fail "requests made before another program copied: $(tail -n 1 "$WORK/takeover")"
wait_for "the keeper $keeper to end once another program copied" keeper_gone "$keeper"
ok "20 requests that came with the loss of the clipboard were answered before the keeper ended"
take_clipboard "after the flood"
for pid in $(display_processes xclip -selection clipboard -i); do kill "$pid"; done

# A copy of the program with a stand-in keeper beside it, where the program looks first.
mkdir -p "$WORK/bin"
cp "$HUEVANE" "$WORK/bin/huevane"
HUEVANE=$WORK/bin/huevane

check "a keeper that fails costs no time and is reported in one line"
while IFS='|' read -r name body; do
    rm -f "$WORK/bin/huevane-keeper"
    if [[ -n "$body" ]]; then
        printf '#!/bin/sh\n%s\n' "$body" >"$WORK/bin/huevane-keeper"
        [[ $body == "# not executable" ]] || chmod +x "$WORK/bin/huevane-keeper"
    fi
    start_app
    wait_client_pixel $PREVIEW_INSIDE "255 255 255" "the preview at start"
    xdotool key Return
    expect_clip_exactly "#FFFFFF" "$name: after Enter"
    close_and_time
    ((CLOSING_MS < CLOSING_LIMIT_MS)) || fail "$name: closing took ${CLOSING_MS} ms"
    lines=$(grep -c 'could not be kept' "$WORK/app.err")
    [[ $lines == 1 ]] || fail "$name: $lines lines say the code is lost: $(cat "$WORK/app.err")"
    [[ $name != *"cannot be run" ]] || grep -q 'huevane-keeper is there but cannot be run' "$WORK/app.err" ||
        fail "$name: the line does not say so: $(cat "$WORK/app.err")"
    # A keeper that is given up on goes with all it started.
    left=$(display_processes sleep 30)
    [[ -z "$left" ]] || fail "$name: left running: $left"
    ok "$name: closed in ${CLOSING_MS} ms; $(grep 'could not be kept' "$WORK/app.err")"
done <<'CASES'
a keeper that exits with status 1|cat >/dev/null; exit 1
a keeper that hangs|exec sleep 30
a keeper that hangs, and a child of its own|sleep 30 & exec sleep 30
a keeper that is there but cannot be run|# not executable
a keeper that closes its input at once and claims success|exec 0<&-; exit 0
no keeper installed|
CASES

check "an installed program finds its keeper, which offers what the program did and holds nothing"
mkdir -p "$WORK/prefix/bin" "$WORK/prefix/libexec/huevane"
cp "$HUEVANE" "$WORK/prefix/bin/huevane"
cp "$keeper_binary" "$WORK/prefix/libexec/huevane/huevane-keeper"
HUEVANE=$WORK/prefix/bin/huevane
# A launcher's pipe the program inherits: whoever waits for its end must see it once the
# program has gone, although the keeper lives on.
exec 5> >(cat >/dev/null; echo eof >"$WORK/pipe.eof")
start_app
exec 5>&-
wait_client_pixel $PREVIEW_INSIDE "255 255 255" "the preview at start"
xdotool key Return
expect_clip_exactly "#FFFFFF" "after Enter"
# What the program serves, target by target, MULTIPLE with a list of its own; all but its
# request to a clipboard manager must outlive it.
x_clip_out TARGETS || fail "the program's TARGETS cannot be read"
grep -vxF SAVE_TARGETS "$WORK/clip" | sort >"$WORK/targets.before"
"$probe" multiple >"$WORK/multiple.before" || fail "MULTIPLE: $(cat "$WORK/multiple.before")"
while read -r target; do
    [[ $target == MULTIPLE ]] && continue # xclip cannot ask for it
    x_clip_out "$target" || fail "the program does not give its own target $target"
    cp "$WORK/clip" "$WORK/before.${target//\//_}"
done <"$WORK/targets.before"
close_and_time
((CLOSING_MS < CLOSING_LIMIT_MS)) || fail "closing took ${CLOSING_MS} ms"
[[ -s "$WORK/app.err" ]] && fail "huevane said: $(cat "$WORK/app.err")"
expect_clip_exactly "#FFFFFF" "after the exit"
x_clip_out TARGETS || fail "the keeper's TARGETS cannot be read"
sort "$WORK/clip" >"$WORK/targets.after"
missing=$(comm -23 "$WORK/targets.before" "$WORK/targets.after" | xargs)
[[ -z "$missing" ]] || fail "after the exit the clipboard no longer offers: $missing"
while read -r target; do
    [[ $target == TARGETS || $target == MULTIPLE ]] && continue # compared as sets above
    x_clip_out "$target" && cmp -s "$WORK/clip" "$WORK/before.${target//\//_}" ||
        fail "after the exit $target gives $(od -c "$WORK/clip" | head -n 2)"
done <"$WORK/targets.before"
"$probe" multiple >"$WORK/multiple.after"
cmp -s "$WORK/multiple.before" "$WORK/multiple.after" ||
    fail "after the exit MULTIPLE gives $(xargs <"$WORK/multiple.after"), before it gave" \
        "$(xargs <"$WORK/multiple.before")"
mapfile -t keepers < <(keeper_pids)
((${#keepers[@]} == 1)) || fail "${#keepers[@]} keepers serve the code"
keeper=${keepers[0]}
[[ "$(readlink "/proc/$keeper/exe")" == "$WORK/prefix/libexec/huevane/huevane-keeper" ]] ||
    fail "the keeper runs from $(readlink "/proc/$keeper/exe")"
wait_for "the end of the program's inherited pipe" test -s "$WORK/pipe.eof"
# It holds nothing of ours open: no standard input, output and errors on /dev/null, and
# besides them only its connection to the X server; and it runs in a session of its own.
descriptors=$(find "/proc/$keeper/fd" -mindepth 1 -printf '%f %l\n' | sort -n |
    awk '$2 !~ /^socket:/ { printf "%s ", $1 } $2 ~ /^socket:/ { sockets++ }
         END { printf "and %d socket(s)", sockets }')
[[ "$descriptors" == "1 2 and 1 socket(s)" ]] || fail "the keeper holds descriptors $descriptors"
for fd in 1 2; do
    [[ "$(readlink "/proc/$keeper/fd/$fd")" == /dev/null ]] ||
        fail "the keeper's fd $fd is $(readlink "/proc/$keeper/fd/$fd")"
done
[[ "$(ps -o sid= -p "$keeper" | xargs)" != "$(ps -o sid= -p $$ | xargs)" ]] ||
    fail "the keeper runs in our session"
ok "closed in ${CLOSING_MS} ms; keeper $keeper from libexec offers $(xargs <"$WORK/targets.after")"

check "the keeper ends when the X server goes away"
kill "${HARNESS_PIDS[0]}"
wait_for "the keeper $keeper to end with the X server" keeper_gone "$keeper"
ok "keeper gone"

say "PASS"
