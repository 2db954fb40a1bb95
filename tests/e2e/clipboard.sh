#!/usr/bin/env bash
# "Clipboard" through the real X clipboard, with openbox and no clipboard manager: what is
# offered, what replaces what, and the keeper that serves the code after the window is gone.
# Usage: clipboard.sh HUEVANE
source "$(dirname "$0")/lib.sh"
need_tools Xvfb openbox xdotool xclip xprop xwininfo import convert
e2e_begin "${1:-}"
start_x

targets() {
    x_clip_out TARGETS || return 1
    cp "$WORK/clip" "$WORK/targets"
}
offers() { targets && grep -qxF "$1" "$WORK/targets"; }

start_app
wait_client_pixel $PREVIEW_INSIDE "255 255 255" "the preview at start"

check "Enter right after the start exports exactly #FFFFFF"
xdotool key Return
expect_clip_exactly "#FFFFFF" "after Enter"
ok "$(od -An -c "$WORK/clip" | xargs) ($(wc -c <"$WORK/clip") bytes)"

check "the clipboard offers the code as text"
targets || fail "TARGETS cannot be read"
grep -qxF UTF8_STRING "$WORK/targets" || fail "no UTF8_STRING among the targets: $(xargs <"$WORK/targets")"
x_clip_out UTF8_STRING && cmp -s "$WORK/clip" <(printf '#FFFFFF') ||
    fail "UTF8_STRING gives $(od -c "$WORK/clip" | head -n 1)"
ok "targets: $(xargs <"$WORK/targets")"

check "a swatch, then a click on \"Clipboard\", exports the swatch's code"
click_client $(swatch_centre 8)
wait_client_pixel $PREVIEW_INSIDE "0 128 128" "after the Teal swatch, the preview"
click_client $CLIPBOARD_BUTTON
expect_clip_exactly "#008080" "after Teal and \"Clipboard\""
ok "#008080"

check "an image another program put on the clipboard is replaced by the code"
convert -size 8x8 xc:orange "png:$WORK/image.png" || fail "cannot make a PNG"
xclip -selection clipboard -t image/png -i "$WORK/image.png" >/dev/null 2>&1
wait_for "xclip to offer the image" offers image/png
click_client $CLIPBOARD_BUTTON
expect_clip_exactly "#008080" "after an image, \"Clipboard\""
targets || fail "TARGETS cannot be read"
grep -qxF image/png "$WORK/targets" && fail "image/png is still offered: $(xargs <"$WORK/targets")"
ok "text #008080, targets: $(xargs <"$WORK/targets")"

check "two clicks on \"Clipboard\" leave one text"
click_client $(swatch_centre 6)
wait_client_pixel $PREVIEW_INSIDE "0 0 128" "after the Navy swatch, the preview"
click_client $CLIPBOARD_BUTTON
click_client $CLIPBOARD_BUTTON
# The program handles input in order: once the next swatch shows, both clicks are done.
click_client $(swatch_centre 9)
wait_client_pixel $PREVIEW_INSIDE "128 128 128" "after the Gray swatch, the preview"
expect_clip_exactly "#000080" "after two clicks"
targets || fail "TARGETS cannot be read"
[[ -z "$(sort "$WORK/targets" | uniq -d)" ]] || fail "targets offered twice: $(xargs <"$WORK/targets")"
ok "#000080 once"

check "after the window is closed the code is still there, served by a keeper in its own session"
close_by_wm
expect_exit 0 "$E2E_DEADLINE"
mapfile -t keepers < <(keeper_pids)
[[ ${#keepers[@]} -eq 1 ]] || fail "${#keepers[@]} keeper processes after the exit: ${keepers[*]}"
keeper=${keepers[0]}
expect_clip_exactly "#000080" "after the exit"
keeper_session=$(ps -o sid= -p "$keeper" | xargs)
[[ -n "$keeper_session" && "$keeper_session" != "$(ps -o sid= -p $$ | xargs)" ]] ||
    fail "the keeper $keeper runs in our session $keeper_session"
ok "keeper pid $keeper (session $keeper_session) serves #000080"

check "the keeper ends when another program takes the clipboard"
take_clipboard other
keeper_gone() { ! kill -0 "$keeper" 2>/dev/null; }
wait_for "the keeper $keeper to end" keeper_gone
ok "keeper gone, the clipboard holds 'other'"
for pid in $(display_processes xclip -selection clipboard -i); do kill "$pid"; done

# no_keeper_after_close WHAT: the program ends with status 0 and leaves no keeper.
no_keeper_after_close() {
    close_by_wm
    expect_exit 0 "$E2E_DEADLINE"
    mapfile -t keepers < <(keeper_pids)
    [[ ${#keepers[@]} -eq 0 ]] || fail "$1: a keeper runs after the exit: ${keepers[*]}"
}

check "closing after another program took the clipboard leaves no keeper"
start_app
wait_client_pixel $PREVIEW_INSIDE "255 255 255" "the preview at start"
xdotool key Return
expect_clip_exactly "#FFFFFF" "after Enter"
take_clipboard "someone else's"
no_keeper_after_close "closed while another program owned the clipboard"
expect_clip_exactly "someone else's" "after the exit"
ok "no keeper; the other program's text is untouched"
for pid in $(display_processes xclip -selection clipboard -i); do kill "$pid"; done

check "ended by SIGTERM after an export, it exits 0 and the code stays pasteable"
start_app
wait_client_pixel $PREVIEW_INSIDE "255 255 255" "the preview at start"
xdotool key Return
expect_clip_exactly "#FFFFFF" "after Enter"
kill -TERM "$APP_PID"
expect_exit 0 "$E2E_DEADLINE"
mapfile -t keepers < <(keeper_pids)
[[ ${#keepers[@]} -eq 1 ]] || fail "${#keepers[@]} keeper processes after SIGTERM: ${keepers[*]}"
expect_clip_exactly "#FFFFFF" "after SIGTERM"
ok "status 0, keeper ${keepers[0]} serves #FFFFFF"
keeper=${keepers[0]}
take_clipboard other
wait_for "the keeper $keeper to end" keeper_gone
for pid in $(display_processes xclip -selection clipboard -i); do kill "$pid"; done

check "closing without an export leaves no keeper"
start_app
wait_client_pixel $PREVIEW_INSIDE "255 255 255" "the preview at start"
no_keeper_after_close "closed without an export"
x_clip_out && fail "the clipboard holds '$(cat "$WORK/clip")' though nothing was exported"
ok "no keeper, an empty clipboard"

say "PASS"
