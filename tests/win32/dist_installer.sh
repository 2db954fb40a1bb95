#!/usr/bin/env bash
# The installer a Windows user downloads, under Wine in a fresh prefix: its version record and
# icon; a silent per-user install (/S) that puts the program, the licence and the uninstaller in
# the user's programs folder, a Start-menu shortcut, and an "Apps & features" entry under HKCU
# with the name, version, publisher and icon; the program started from that shortcut shows its
# window; the uninstaller that the entry names, run silently, leaves no file, no shortcut and no
# registry value behind.
# Usage: tests/win32/dist_installer.sh [PACKAGE_DIR]   (default build/windows/package)
source "$(dirname "$0")/dist_lib.sh"

readonly KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Huevane'

# --- What Explorer shows of the file before it runs ---
record=$(wrestool -x --raw -t16 "$setup_file" | iconv -f UTF-16LE -t UTF-8 2>/dev/null |
    tr -c '[:print:]' '\n' | grep -v '^$' | tr '\n' '|')
# The fixed part: its signature, then file and product version, two 32-bit halves each.
fixed_at() {
    wrestool -x --raw -t16 "$setup_file" | od -A n -t x4 -w8 -j "$1" -N "$2" | tr -s ' '
}
IFS=. read -r major minor patch build <<<"$version"
expected_fixed=$(printf ' %04x%04x %04x%04x' "$major" "$minor" "$patch" "$build")
[[ $(fixed_at 40 4) == " feef04bd" ]] || fail "the installer has no fixed version record"
[[ $(fixed_at 48 8) == "$expected_fixed" ]] || fail "file version '$(fixed_at 48 8)', not $version"
[[ $(fixed_at 56 8) == "$expected_fixed" ]] ||
    fail "product version '$(fixed_at 56 8)', not $version"
for pair in "ProductName|Huevane" "ProductVersion|$version" "FileVersion|$version" \
    "CompanyName|Huevane developers"; do
    [[ $record == *"|$pair|"* ]] || fail "the version record lacks '${pair/|/ = }': $record"
done
ok "the installer's version record says Huevane $version"

# The installer shows the program's own icon, picture for picture.
mkdir -p "$work/icons/ours" "$work/icons/setup"
cp "$dist_root/app/icons/huevane.ico" "$work/icons/ours/icon.ico"
wrestool -x -t14 "$setup_file" -o "$work/icons/setup/icon.ico"
icotool -x -o "$work/icons/ours" "$work/icons/ours/icon.ico" && rm "$work/icons/ours/icon.ico"
icotool -x -o "$work/icons/setup" "$work/icons/setup/icon.ico" && rm "$work/icons/setup/icon.ico"
(cd "$work/icons/ours" && ls) >"$work/icons/ours.list"
[[ $(cd "$work/icons/setup" && ls) == "$(cat "$work/icons/ours.list")" ]] ||
    fail "the installer's icon has other pictures: $(cd "$work/icons/setup" && ls | tr '\n' ' ')"
for picture in $(cat "$work/icons/ours.list"); do
    cmp -s "$work/icons/ours/$picture" "$work/icons/setup/$picture" ||
        fail "the installer's icon picture $picture differs from app/icons/huevane.ico"
done
ok "the installer's icon is app/icons/huevane.ico ($(wc -l <"$work/icons/ours.list") pictures)"

start_display
start_prefix

# Everything of the prefix but Windows itself and the user's scratch folder, whose contents are
# the system's to clear (the uninstaller's own copy waits there for the next restart).
temp_dir=$(unix_path "$(wine cmd /c 'echo %TEMP%' 2>/dev/null | tr -d '\r')")
snapshot() {
    find "$WINEPREFIX/drive_c" -path "$WINEPREFIX/drive_c/windows" -prune \
        -o -path "$temp_dir" -prune -o -printf '%P\n' | sort
}
snapshot >"$work/before"
wine reg query "$KEY" >/dev/null 2>&1 && fail "the fresh prefix has $KEY already"

# --- Silent install, as a user without administrator rights ---
status=0
timeout 120 wine "$setup_file" /S >"$work/setup.log" 2>&1 || status=$?
[[ $status -eq 0 ]] || fail "the silent install ended with status $status: $(cat "$work/setup.log")"

install_win="$windows_home\\AppData\\Local\\Programs\\Huevane"
install_dir=$(unix_path "$install_win")
shortcut=$(unix_path "$windows_home\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Huevane.lnk")
[[ -d $install_dir ]] || fail "nothing installed in $install_win"
installed=$(cd "$install_dir" && ls | tr '\n' '|')
[[ $installed == "LICENSE.txt|Uninstall Huevane.exe|huevane.exe|" ]] ||
    fail "the install folder holds '$installed'"
unzip -p "$zip_file" huevane.exe | cmp -s - "$install_dir/huevane.exe" ||
    fail "the installed huevane.exe is not the zip's"
[[ -f $shortcut ]] || fail "no Start-menu shortcut at $shortcut"
grep -qaF 'huevane.exe' "$shortcut" || fail "the Start-menu shortcut does not name huevane.exe"
ok "installed per user: huevane.exe, LICENSE.txt, the uninstaller, and the Start-menu shortcut"

value() {
    wine reg query "$KEY" /v "$1" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}
while IFS='=' read -r name expected; do
    [[ $(value "$name") == "$expected" ]] ||
        fail "uninstall entry: $name is '$(value "$name")', not '$expected'"
done <<EOF
DisplayName=Huevane
DisplayVersion=$version
Publisher=Huevane developers
DisplayIcon=$install_win\\huevane.exe,0
InstallLocation=$install_win
UninstallString="$install_win\\Uninstall Huevane.exe"
QuietUninstallString="$install_win\\Uninstall Huevane.exe" /S
EOF
machine_key=${KEY/#HKCU/HKLM}
wine reg query "$machine_key" >/dev/null 2>&1 && fail "the install wrote $machine_key"
ok "the Apps & features entry is the user's, with name, version $version, publisher and icon"

# The uninstaller hands over to a copy of itself in the scratch folder, which does the work.
wait_uninstaller() {
    local copy
    for copy in $(prefix_process '\~nsu'); do
        wait_exit "$copy" 60 || fail "the uninstaller's copy (pid $copy) did not end within 60 s"
    done
}

# --- Started from its Start-menu shortcut ---
WINEDEBUG=$wine_debug wine start /unix "$shortcut" >"$work/start.log" 2>&1
pid=$(wait_process 'Programs\Huevane\huevane.exe')
window=$(wait_window "$pid")
ok "the Start-menu shortcut starts the installed huevane.exe, which shows its window"

# Files in use cannot be replaced or removed: with Huevane running, a silent install stops with
# status 2 and a silent uninstall does nothing at all.
quiet=$(value QuietUninstallString)
uninstaller_win=${quiet%\" /S}
uninstaller_win=${uninstaller_win#\"}
status=0
timeout 120 wine "$setup_file" /S >>"$work/setup.log" 2>&1 || status=$?
[[ $status -eq 2 ]] || fail "a silent install over the running program ended with status $status"
timeout 120 wine "$uninstaller_win" /S >"$work/uninstall.log" 2>&1
wait_uninstaller
[[ $(cd "$install_dir" && ls | tr '\n' '|') == "$installed" ]] && [[ -f $shortcut ]] ||
    fail "an uninstall while the program ran removed files: $(cd "$install_dir" && ls)"
[[ $(value DisplayVersion) == "$version" ]] || fail "an uninstall while the program ran removed $KEY"
kill -0 "$pid" 2>/dev/null || fail "the running program ended during the refused (un)install"
ok "with Huevane running, a silent install stops with status 2, a silent uninstall keeps all"

close_window "$window" "$pid" "$work/start.log"
ok "the installed huevane.exe ends when its window is closed"

# --- Silent uninstall, the way Apps & features runs it ---
status=0
timeout 120 wine "$uninstaller_win" /S >"$work/uninstall.log" 2>&1 || status=$?
[[ $status -eq 0 ]] || fail "the silent uninstall ended with status $status"
wait_uninstaller

snapshot >"$work/after"
left=$(comm -13 "$work/before" "$work/after")
[[ -z $left ]] || fail "left behind after the uninstall: $(tr '\n' ' ' <<<"$left")"
gone=$(comm -23 "$work/before" "$work/after")
[[ -z $gone ]] || fail "the uninstall removed what it had not put there: $(tr '\n' ' ' <<<"$gone")"
wine reg query "$KEY" >/dev/null 2>&1 && fail "the uninstall entry $KEY is still there"
mentions=$(wine reg query 'HKCU\Software' /s 2>/dev/null | grep -i huevane || true)
[[ -z $mentions ]] || fail "the user's registry still names Huevane: $mentions"
ok "the uninstall left no file, no shortcut, no uninstall entry and no registry value behind"
