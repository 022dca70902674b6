#!/usr/bin/env bash
# The Windows installer, installed silently into a Wine prefix of its own: the files, the
# Start menu entries and the uninstall entry are there, the installed kestrand-cli.exe
# converts, PATH stays as it was, and a silent uninstall leaves nothing behind. Asked to, it
# adds its one entry to a long PATH, and uninstalling takes that entry out again. Installed
# again into another folder, it uninstalls the earlier copy first; uninstalled, it removes the
# folders it made. Then the ZIP: its files, and its kestrand-cli.exe converts too.
#
# usage: windows_install_test.sh VERSION BUILD_FOLDER [INSTALLER ZIP]
# Without INSTALLER and ZIP, cpack makes them from BUILD_FOLDER.
set -euo pipefail
version=$1
build=$2
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
for tool in "$wine" "$wineserver"; do
    [ -x "$tool" ] || { echo "SKIP: $tool is missing (scripts/packages.sh installs it)"; exit 77; }
done
if [ $# -lt 4 ] && ! command -v makensis >/dev/null; then
    echo "SKIP: makensis is missing (scripts/packages.sh installs nsis)"
    exit 77
fi

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
# Neither Mono nor Gecko is needed, so a new prefix does not offer to install them.
export WINEDLLOVERRIDES=mscoree,mshtml=
cleanup() {
    if [ -d "$WINEPREFIX" ]; then "$wineserver" -k 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

if [ $# -ge 4 ]; then
    installer=$3
    zip=$4
else
    cpack -G "NSIS;ZIP" --config "$build/CPackConfig.cmake" -B "$work/packages" \
        >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack could not make the packages"; }
    installer=$work/packages/Kestrand-$version-win64.exe
    zip=$work/packages/Kestrand-$version-win64.zip
    if [ ! -f "$installer" ] || [ ! -f "$zip" ]; then
        fail "cpack made $(ls "$work/packages"), not Kestrand-$version-win64.exe and .zip"
    fi
fi
# What a package must hold under its folder, in sorted order: the license and the programs in bin\.
expected_files() {
    echo "LICENSE"
    echo "bin/kestrand-cli.exe"
    echo "bin/kestrand.exe"
}
# Lists the files under a folder, relative to it, sorted.
files_under() {
    (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
}
# The given kestrand-cli.exe tells its version and converts a small file exactly.
check_cli() {
    local exe=$1 printed
    printed=$("$wine" "$exe" --version) || fail "$exe --version failed"
    [ "$printed" = "kestrand-cli $version" ] || fail "$exe --version printed '$printed'"
    printf 'a\tb\r\nc\0' >"$work/in.txt"
    rm -f "$work/out.txt"
    (cd "$work" && "$wine" "$exe" in.txt out.txt) || fail "$exe could not convert"
    [ "$(od -c <"$work/out.txt")" = "$(printf 'a<#9#>b\r\nc<#0#>\r\n' | od -c)" ] ||
        fail "$exe converted wrongly: $(od -c <"$work/out.txt")"
}
# Prints one value of a registry key, or fails when the key or the value is missing.
registry_value() {
    "$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$2 \{4\}REG_[A-Z_]* \{4\}//p" | grep .
}
# Both PATH settings, the machine's and the user's (which may not exist).
path_settings() {
    registry_value 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' PATH ||
        true
    registry_value 'HKCU\Environment' PATH || true
}

started=$SECONDS
"$wine" wineboot -i >/dev/null 2>&1 || fail "wineboot could not make a Wine prefix"
echo "A fresh Wine prefix in $((SECONDS - started)) s"
path_before=$(path_settings)
[ -n "$path_before" ] || fail "no PATH in the new Wine prefix's registry"

started=$SECONDS
"$wine" "$installer" /S || fail "the silent install failed"
echo "Installed silently in $((SECONDS - started)) s"
drive_c=$WINEPREFIX/drive_c
folder=$drive_c/Program\ Files/Kestrand
start_menu=$drive_c/ProgramData/Microsoft/Windows/Start\ Menu/Programs/Kestrand
[ -d "$folder" ] || fail "nothing in Program Files\\Kestrand"
installed=$(files_under "$folder")
expected=$( (expected_files && echo Uninstall.exe) | LC_ALL=C sort)
[ "$installed" = "$expected" ] || fail "Program Files\\Kestrand holds" $'\n'"$installed"
shortcuts=$(files_under "$start_menu" 2>/dev/null) || fail "no Start menu folder Kestrand"
expected=$(printf '%s\n' Kestrand.lnk Uninstall.lnk)
[ "$shortcuts" = "$expected" ] || fail "the Start menu folder Kestrand holds" $'\n'"$shortcuts"
window='C:\Program Files\Kestrand\bin\kestrand.exe'
# A shortcut holds its target's path in single-byte characters, UTF-16, or both.
tr -d '\0' <"$start_menu/Kestrand.lnk" | grep -qaF "$window" ||
    fail "the Start menu entry Kestrand does not start $window"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrand'
entries=("DisplayName=Kestrand" "DisplayVersion=$version" "Publisher=The Kestrand developers"
    'UninstallString="C:\Program Files\Kestrand\Uninstall.exe"' "DisplayIcon=$window")
for entry in "${entries[@]}"; do
    value=$(registry_value "$uninstall_key" "${entry%%=*}") ||
        fail "the uninstall entry has no ${entry%%=*}"
    [ "$value" = "${entry#*=}" ] || fail "the uninstall entry's ${entry%%=*} is '$value'"
done
[ "$(path_settings)" = "$path_before" ] || fail "the default silent install changed PATH"
check_cli 'C:\Program Files\Kestrand\bin\kestrand-cli.exe'
grep -q '^MIT License$' "$folder/LICENSE" || fail "the installed LICENSE is not the MIT License"

started=$SECONDS
"$wine" 'C:\Program Files\Kestrand\Uninstall.exe' /S || fail "the silent uninstall failed"
# The uninstaller runs a copy of itself from the temporary folder and returns at once; the
# copy has done its work once every program in the prefix has ended.
timeout 300 "$wineserver" -w || fail "the uninstaller did not end within 300 s"
echo "Uninstalled silently in $((SECONDS - started)) s"
[ ! -e "$folder" ] || fail "Program Files\\Kestrand is still there:" $'\n'"$(files_under "$folder")"
[ ! -e "$start_menu" ] || fail "the Start menu folder Kestrand is still there"
! "$wine" reg query "$uninstall_key" >/dev/null 2>&1 || fail "the uninstall entry is still there"
! "$wine" reg query 'HKLM\Software\The Kestrand developers' >/dev/null 2>&1 ||
    fail "the installer's own registry key is still there"
[ "$(path_settings)" = "$path_before" ] || fail "the uninstall changed PATH"

# The PATH option, for all users and for the current user, with long values: NSIS's own
# strings end at 1,024 characters. Install and uninstall add and remove exactly the one entry,
# whatever the length, keep the value's type, and leave a value that is not text as it is.
machine_key='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
user_key='HKCU\Environment'
bin='C:\Program Files\Kestrand\bin'
# Prints a registry value's type and data as "TYPE DATA", or nothing when it is missing.
typed_value() {
    { "$wine" reg query "$1" /v PATH 2>/dev/null || true; } | tr -d '\r' |
        sed -n 's/^ *PATH \{4\}\(REG_[A-Z_]*\) \{4\}/\1 /p'
}
# What a PATH printed by typed_value becomes with the entry added: the entry at the end, as
# the value's last one (after the value's own ';', if it ends with one); a value of its own
# when there was none; and nothing changed in a value that is no text.
with_entry() {
    case $1 in
    '') echo "REG_EXPAND_SZ $bin" ;;
    REG_DWORD*) echo "$1" ;;
    *';') echo "$1$bin;" ;;
    *) echo "$1;$bin" ;;
    esac
}
# A PATH of exactly 4,000 characters that begins with the given one.
long_path() {
    local path=$1 i=0
    while [ ${#path} -lt 3950 ]; do
        i=$((i + 1))
        path+=";C:\Tools\Tool $i\bin"
    done
    path+=";C:\\"
    printf '%s' "$path"
    printf 'x%.0s' $(seq $((4000 - ${#path})))
}
set_path() {
    "$wine" reg add "$1" /v PATH /t "$2" /d "$3" /f >/dev/null 2>&1 || fail "reg add $1 $2 failed"
}
machine_path=$(long_path "$(registry_value "$machine_key" PATH)")
user_path=$(long_path 'C:\Users\Tools')
if [ ${#machine_path} -ne 4000 ] || [ ${#user_path} -ne 4000 ]; then
    fail "long_path made PATHs of ${#machine_path} and ${#user_path} characters"
fi
set_path "$machine_key" REG_EXPAND_SZ "$machine_path"
# CHOICE USER_PATH: the option, and the user's PATH before (the machine's is long).
for case in "ALLUSERS long" "CURRENTUSER long" "CURRENTUSER long-with-separator" \
    "CURRENTUSER missing" "CURRENTUSER number"; do
    choice=${case%% *}
    case ${case#* } in
    long) set_path "$user_key" REG_SZ "$user_path" ;;
    long-with-separator) set_path "$user_key" REG_EXPAND_SZ "$user_path;" ;;
    missing) "$wine" reg delete "$user_key" /v PATH /f >/dev/null 2>&1 || fail "reg delete failed" ;;
    number) set_path "$user_key" REG_DWORD 5 ;;
    esac
    machine_before=$(typed_value "$machine_key")
    user_before=$(typed_value "$user_key")
    if [ "$choice" = ALLUSERS ]; then
        machine_expected=$(with_entry "$machine_before")
        user_expected=$user_before
    else
        machine_expected=$machine_before
        user_expected=$(with_entry "$user_before")
    fi
    # A PATH that is no text is refused, and the install says so by its exit status.
    status=0
    "$wine" "$installer" /S "/ADDTOPATH=$choice" || status=$?
    [ "$status" -eq "$([ "${case#* }" = number ] && echo 2 || echo 0)" ] ||
        fail "the silent install for $case exited with $status"
    [ "$(typed_value "$machine_key")" = "$machine_expected" ] ||
        fail "the install for $case left the machine's PATH" $'\n'"$(typed_value "$machine_key")"
    [ "$(typed_value "$user_key")" = "$user_expected" ] ||
        fail "the install for $case left the user's PATH" $'\n'"$(typed_value "$user_key")"
    "$wine" 'C:\Program Files\Kestrand\Uninstall.exe' /S || fail "the uninstall for $case failed"
    timeout 300 "$wineserver" -w || fail "the uninstaller did not end within 300 s"
    [ "$(typed_value "$machine_key")" = "$machine_before" ] ||
        fail "the uninstall for $case left the machine's PATH" $'\n'"$(typed_value "$machine_key")"
    [ "$(typed_value "$user_key")" = "$user_before" ] ||
        fail "the uninstall for $case left the user's PATH" $'\n'"$(typed_value "$user_key")"
done
echo "PATH for all users and for the current user: one entry added and removed"

# Installed again into another folder: the earlier copy is uninstalled first, silently, and
# its folders go, up to the one that was there before. An uninstall removes every folder the
# installer made, and no other.
mkdir -p "$drive_c/Keep"
"$wine" "$installer" /S '/D=C:\Keep\Tools\Kestrand' || fail "the install into C:\Keep\Tools\Kestrand failed"
[ -f "$drive_c/Keep/Tools/Kestrand/bin/kestrand-cli.exe" ] || fail "nothing in C:\Keep\Tools\Kestrand"
"$wine" "$installer" /S || fail "the install over the one in C:\Keep\Tools\Kestrand failed"
timeout 300 "$wineserver" -w || fail "the installer did not end within 300 s"
[ ! -e "$drive_c/Keep/Tools" ] ||
    fail "the earlier copy's folders are still there:" $'\n'"$(cd "$drive_c/Keep" && find Tools)"
[ -d "$drive_c/Keep" ] || fail "C:\Keep, which was there before, is gone"
[ "$(files_under "$folder")" = "$( (expected_files && echo Uninstall.exe) | LC_ALL=C sort)" ] ||
    fail "Program Files\Kestrand holds" $'\n'"$(files_under "$folder")"
value=$(registry_value "$uninstall_key" UninstallString) || fail "no uninstall entry"
[ "$value" = '"C:\Program Files\Kestrand\Uninstall.exe"' ] || fail "the uninstall entry runs $value"
"$wine" 'C:\Program Files\Kestrand\Uninstall.exe' /S || fail "the last uninstall failed"
timeout 300 "$wineserver" -w || fail "the uninstaller did not end within 300 s"
[ ! -e "$folder" ] || fail "Program Files\Kestrand is still there"
[ ! -e "$start_menu" ] || fail "the Start menu folder Kestrand is still there"
"$wine" "$installer" /S '/D=C:\Keep\Tools\Kestrand' || fail "the install into C:\Keep\Tools\Kestrand failed"
"$wine" 'C:\Keep\Tools\Kestrand\Uninstall.exe' /S || fail "the uninstall from C:\Keep\Tools\Kestrand failed"
timeout 300 "$wineserver" -w || fail "the uninstaller did not end within 300 s"
[ ! -e "$drive_c/Keep/Tools" ] || fail "the uninstall left C:\Keep\Tools, which the install made"
[ -d "$drive_c/Keep" ] || fail "the uninstall removed C:\Keep, which was there before"
echo "Installed again elsewhere: the earlier copy and its folders gone first; uninstalled, the folders made"

mkdir "$work/unpacked"
(cd "$work/unpacked" && cmake -E tar xf "$zip") || fail "$zip could not be unpacked"
top=Kestrand-$version-win64
unpacked=$(files_under "$work/unpacked")
expected=$(expected_files | sed "s|^|$top/|")
[ "$unpacked" = "$expected" ] || fail "the ZIP holds" $'\n'"$unpacked"
check_cli "$work/unpacked/$top/bin/kestrand-cli.exe"

echo "PASS: $(basename "$installer") installed, ran and uninstalled silently, leaving nothing;" \
    "$(basename "$zip") holds the same programs"
