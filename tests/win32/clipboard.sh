#!/usr/bin/env bash
# The export of huevane.exe under Wine, read back through the real X clipboard and by a Win32
# helper: Enter at start copies #FFFFFF as one CF_TEXT item of 8 bytes; a click copies what the
# panel shows; right and middle clicks, and Shift+Enter, do not copy; with the clipboard held
# open by another program the failure report shows (caption, icon, text with its full stop,
# main window disabled) and the clipboard keeps what it had; a held Enter copies on every
# repeat; the code still pastes after exit.
# Usage: clipboard.sh BUILD_DIR WINHELPER_EXE
source "$(dirname "$0")/lib.sh"
win_begin "$1"
HELPER=${2:-$HELPER}
need_tools xdotool xclip

# Synthesised formats the system adds to a CF_TEXT item: CF_OEMTEXT 7, CF_UNICODETEXT 13,
# CF_LOCALE 16. Anything else would have been placed by someone.
formats_are_ours() {
    local formats
    formats=$(helper formats | xargs)
    [[ "$formats" =~ ^1(\ (7|13|16))*$ ]] || { say "  formats: $formats"; return 1; }
}

start_app

check "Enter at start copies #FFFFFF: one CF_TEXT item, 8 bytes with the zero"
mark
key Return
wait_trace "copied #FFFFFF"
wait_for "xclip to read #FFFFFF" x_clip "#FFFFFF"
formats_are_ours || fail "formats other than CF_TEXT and its synthesised forms"
bytes=$(helper text | sed -n 's/^bytes //p')
[[ "$bytes" == "23 46 46 46 46 46 46 00" ]] || fail "CF_TEXT bytes: $bytes"
size=$(helper text | sed -n 's/^size //p')
[[ "$size" == 8 ]] || fail "the block holds $size bytes"
ok "xclip reads #FFFFFF; formats $(helper formats | xargs); bytes $bytes"

check "a click on Clipboard copies what the panel shows; right, middle and Shift+Enter do not"
mark
click 200 192 1 # Shape5, olive
wait_trace "paint code #808000"
mark
click 392 146 3
click 392 146 2
key shift+Return
click 88 192 1 # Shape3, a sentinel
wait_trace "paint code #800000"
since_mark | grep '^copied' && fail "a right or middle click or Shift+Enter copied (above)"
x_clip "#FFFFFF" || fail "the clipboard changed to $(cat "$WORK/clip")"
mark
click 200 192 1
click 392 146 1
wait_trace "copied #808000"
wait_for "xclip to read #808000" x_clip "#808000"
ok "the left click copied #808000; nothing else copied"

check "held open by another program: the report, and the clipboard keeps what it had"
printf 'from another program' | xclip -selection clipboard -i
wait_for "the other program's text" x_clip "from another program"
start_held 8 hold held "the helper to hold the clipboard" "$HELPER" hold
mark
click 392 146 1
wait_trace report
wait_for "the report's box" report_up
sed 's/^/    /' "$WORK/report"
grep -qx 'caption Huevane' "$WORK/report" || fail "caption"
grep -qx 'text クリップボードを開くことができません.' "$WORK/report" || fail "text"
grep -qx 'icon yes' "$WORK/report" || fail "no icon"
[[ $(grep -c '^button ' "$WORK/report") -eq 1 ]] && grep -qx 'button 1' "$WORK/report" ||
    fail "not one OK button"
grep -qx 'owner form' "$WORK/report" && grep -qx 'form disabled' "$WORK/report" ||
    fail "the main window still takes input"
dismiss_report
exec 8>&-
x_clip "from another program" || fail "the clipboard now holds $(cat "$WORK/clip")"
ok "report shown and dismissed; the clipboard kept the other program's text"

check "once the other program has let go, the next click copies"
mark
click 392 146 1
wait_trace "copied #808000"
wait_for "xclip to read #808000" x_clip "#808000"
ok "#808000"

check "Enter held on the focused Clipboard copies again on every repeat of the key"
mark
# The server repeats a held key (660 ms, then 25 a second), as a keyboard does.
xdotool keydown Return
copied_again() { (($(since_mark | grep -cxF "copied #808000") >= 3)); }
wait_for "three copies from one held Enter" copied_again
xdotool keyup Return
ok "$(since_mark | grep -cxF "copied #808000") copies of #808000 from one held Enter"

check "the code still pastes after the program has ended with status 0"
close_app
x_clip "#808000" || fail "after exit the clipboard holds '$(cat "$WORK/clip")'"
[[ "$(helper text | sed -n 's/^bytes //p')" == "23 38 30 38 30 30 30 00" ]] ||
    fail "after exit CF_TEXT holds: $(helper text)"
ok "xclip and CF_TEXT both give #808000 after exit"
printf 'PASS\n'
