#!/usr/bin/env bash
# The installer a Windows user downloads, under Wine in a fresh prefix: its version record and
# icon; a silent per-user install (/S) that puts the program, the licence and the uninstaller in
# the user's programs folder, a Start-menu shortcut, and an "Apps & features" entry under HKCU
# with the name, version, publisher and icon; the program started from that shortcut shows its
# window; with Huevane running, a silent install and a silent uninstall both refuse with status 2
# and change nothing; the uninstaller that the entry names, run silently, leaves no file, no
# shortcut and no registry value behind; an install into another folder first removes the one
# before, so the one entry covers what is on disk, and the uninstall of a folder of the user's
# choosing removes the folders and keys the install made for it.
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
# Whether the key that holds the uninstall entries is there, and what it holds.
uninstall_parent() { wine reg query "${KEY%\\*}" 2>&1 | tr -d '\r' | grep -v '^$' || true; }
parent_before=$(uninstall_parent)

# --- Silent install, as a user without administrator rights ---
status=0
before=$(prefix_pids)
timeout 120 wine "$setup_file" /S >"$work/setup.log" 2>&1 || status=$?
[[ $status -eq 0 ]] || fail "the silent install ended with status $status: $(cat "$work/setup.log")"
settled "$before" "the silent install"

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
UninstallString="$install_win\\Uninstall Huevane.exe" _?=$install_win
QuietUninstallString="$install_win\\Uninstall Huevane.exe" /S _?=$install_win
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

# uninstall_quietly: runs the entry's QuietUninstallString, as Apps & features or a package
# manager does, and waits for the copy that does the work; prints the status.
uninstall_quietly() {
    local quiet program args status=0
    quiet=$(value QuietUninstallString)
    program=${quiet#\"}
    program=${program%%\"*}
    read -r -a args <<<"${quiet#\"*\" }"
    before=$(prefix_pids)
    timeout 120 wine "$program" "${args[@]}" >>"$work/uninstall.log" 2>&1 || status=$?
    wait_uninstaller
    settled "$before" "the silent uninstall"
    echo "$status"
}

# Files in use cannot be replaced or removed: with Huevane running, a silent install and a silent
# uninstall both stop with status 2 and change nothing.
status=0
timeout 120 wine "$setup_file" /S >>"$work/setup.log" 2>&1 || status=$?
[[ $status -eq 2 ]] || fail "a silent install over the running program ended with status $status"
status=$(uninstall_quietly)
[[ $status -eq 2 ]] || fail "a silent uninstall with the program running ended with status $status"
[[ $(cd "$install_dir" && ls | tr '\n' '|') == "$installed" ]] && [[ -f $shortcut ]] ||
    fail "an uninstall while the program ran removed files: $(cd "$install_dir" && ls)"
[[ $(value DisplayVersion) == "$version" ]] || fail "an uninstall while the program ran removed $KEY"
kill -0 "$pid" 2>/dev/null || fail "the running program ended during the refused (un)install"
ok "with Huevane running, a silent install and a silent uninstall stop with status 2, keep all"

close_window "$window" "$pid" "$work/start.log"
ok "the installed huevane.exe ends when its window is closed"

# After an uninstall the prefix is as it was before the first install: no file, folder or
# shortcut of the install is left, nothing else is gone, and no registry key of it is left
# (the key that holds the uninstall entries goes too when the install made it).
uninstalled_all() {
    local left gone mentions
    snapshot >"$work/after"
    left=$(comm -13 "$work/before" "$work/after")
    [[ -z $left ]] || fail "left behind after the uninstall: $(tr '\n' ' ' <<<"$left")"
    gone=$(comm -23 "$work/before" "$work/after")
    [[ -z $gone ]] ||
        fail "the uninstall removed what it had not put there: $(tr '\n' ' ' <<<"$gone")"
    wine reg query "$KEY" >/dev/null 2>&1 && fail "the uninstall entry $KEY is still there"
    [[ $(uninstall_parent) == "$parent_before" ]] ||
        fail "${KEY%\\*} was '$parent_before' before the install and is '$(uninstall_parent)' now"
    mentions=$(wine reg query 'HKCU\Software' /s 2>/dev/null | grep -i huevane || true)
    [[ -z $mentions ]] || fail "the user's registry still names Huevane: $mentions"
}

# --- Silent uninstall, the way Apps & features runs it ---
status=$(uninstall_quietly)
[[ $status -eq 0 ]] || fail "the silent uninstall ended with status $status"
uninstalled_all
ok "the uninstall left no file, no folder, no shortcut and no registry key or value behind"

# --- Installed again, over itself, then into another folder: the first one goes ---
# The install over itself keeps what the first one made (the programs folder), so the install
# into another folder removes that too. That folder's parent does not exist yet either.
custom_win='C:\Tools\Huevane'
custom_dir=$(unix_path "$custom_win")
[[ ! -e $(dirname "$custom_dir") ]] || fail "the fresh prefix has $(dirname "$custom_dir") already"
for target in "$install_win" "$install_win" "$custom_win"; do
    status=0
    before=$(prefix_pids)
    timeout 120 wine "$setup_file" /S "/D=$target" >>"$work/setup.log" 2>&1 || status=$?
    [[ $status -eq 0 ]] || fail "the silent install into $target ended with status $status"
    settled "$before" "the silent install into $target"
done
[[ $(cd "$custom_dir" && ls | tr '\n' '|') == "$installed" ]] ||
    fail "the install into $custom_win holds '$(cd "$custom_dir" && ls | tr '\n' ' ')'"
programs=$(dirname "$install_dir")
# The programs folder stays only if it was there before the first install.
[[ ! -e $install_dir ]] &&
    { [[ ! -e $programs ]] || grep -qxF "${programs#"$WINEPREFIX/drive_c/"}" "$work/before"; } ||
    fail "the install into $custom_win left the one before: $(find "$programs")"
[[ $(value InstallLocation) == "$custom_win" &&
    $(value DisplayIcon) == "$custom_win\\huevane.exe,0" ]] ||
    fail "the uninstall entry names $(value InstallLocation), not $custom_win"
ok "an install into $custom_win removed the one in $install_win; the entry names the new one"

status=$(uninstall_quietly)
[[ $status -eq 0 ]] || fail "the silent uninstall from $custom_win ended with status $status"
uninstalled_all
ok "the uninstall from $custom_win removed it, C:\\Tools, the shortcut and every key it made"
