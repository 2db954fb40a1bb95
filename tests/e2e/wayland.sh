#!/usr/bin/env bash
# The program starts as a Wayland client of a headless weston: it makes its fixed-size window,
# draws it, and keeps running without complaint until it is told to end.
# Usage: wayland.sh HUEVANE
source "$(dirname "$0")/lib.sh"
need_tools weston
e2e_begin "${1:-}"

compgen -G '/usr/lib/*/libweston-*/headless-backend.so' >/dev/null ||
    compgen -G '/usr/lib/libweston-*/headless-backend.so' >/dev/null ||
    skip "weston's headless backend is not installed"
qt_core=$(ldd "$HUEVANE" | awk '/libQt6Core\.so/ { print $3 }')
plugin_dirs="${QT_PLUGIN_PATH:-}:$(dirname "${qt_core:-/usr/lib/x}")/qt6/plugins"
found_plugin=
IFS=: read -r -a dirs <<<"$plugin_dirs"
for dir in "${dirs[@]}"; do
    [[ -n "$dir" ]] && compgen -G "$dir/platforms/libqwayland-*.so" >/dev/null && found_plugin=yes
done
[[ -n "$found_plugin" ]] || skip "Qt's Wayland platform plugin is not installed (qt6-wayland)"

unset DISPLAY
socket="huevane-e2e-$$"
spawn weston --backend=headless-backend.so --socket="$socket" --idle-time=0 \
    >"$WORK/weston.log" 2>&1
weston_pid=$!
weston_up() {
    kill -0 "$weston_pid" 2>/dev/null || fail "weston ended: $(tail -n 5 "$WORK/weston.log")"
    [[ -S "$XDG_RUNTIME_DIR/$socket" ]]
}
wait_for "weston to open its socket" weston_up
say "weston (pid $weston_pid) listens on $socket"

check "huevane starts on Wayland and draws its window"
# The protocol trace shows what the window asks of the compositor; it goes to stderr, and
# everything else there is the program's own output.
WAYLAND_DEBUG=client QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$socket" \
    spawn "$HUEVANE" >"$WORK/app.out" 2>"$WORK/app.trace"
APP_PID=$!
APP_STATUS=
drawn() {
    app_exited && fail "huevane exited with status $APP_STATUS: $(grep -v '^\[' "$WORK/app.trace")"
    grep -q 'wl_surface@[0-9]*\.attach(wl_buffer@' "$WORK/app.trace"
}
wait_for "huevane to attach a buffer to its surface" drawn
# weston's helpers (its panel, its on-screen keyboard) are its children; they go at cleanup too.
for pid in $(pgrep -P "$weston_pid"); do E2E_PIDS+=("$pid"); done
grep -o 'xdg_toplevel@[0-9]*\.[a-z_]*(.*)' "$WORK/app.trace" | sed 's/@[0-9]*//' >"$WORK/toplevel"
for request in 'set_title("Huevane")' 'set_app_id("org.huevane.Huevane")' \
    'set_min_size(458, 240)' 'set_max_size(458, 240)'; do
    grep -qxF "xdg_toplevel.$request" "$WORK/toplevel" || fail "the window never asked for $request"
done
ok "title Huevane, app id org.huevane.Huevane, 458x240 fixed, a buffer attached"

check "huevane keeps running and says nothing alarming"
sleep 3 # an observation window: the program must simply still be there afterwards
app_exited && fail "huevane exited with status $APP_STATUS"
grep -v '^\[ *[0-9]*\.[0-9]*\] ' "$WORK/app.trace" >"$WORK/app.err"
if grep -qiE 'error|fail|fatal|abort|crash|segmentation|cannot|could not|unable|critical|warning' \
    "$WORK/app.err"; then
    fail "huevane's stderr: $(cat "$WORK/app.err")"
fi
ok "alive after 3 s; stderr: $( [[ -s "$WORK/app.err" ]] && xargs <"$WORK/app.err" || echo empty)"

check "SIGTERM ends it as closing the window does"
kill -TERM "$APP_PID"
deadline=$((SECONDS + E2E_DEADLINE))
until app_exited; do
    ((SECONDS < deadline)) || fail "huevane still runs ${E2E_DEADLINE}s after SIGTERM"
    sleep 0.1
done
[[ "$APP_STATUS" == 0 ]] || fail "huevane exited with status $APP_STATUS after SIGTERM"
ok "ended with status $APP_STATUS"

say "PASS"
