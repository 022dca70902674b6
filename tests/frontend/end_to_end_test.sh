#!/usr/bin/env bash
# A person's session with the real program on a real X server: type the two names, tab to OK,
# press Enter, close the "Done." box, check the output's bytes, then Esc ends the program with
# status 0. Every step waits on what can be seen, never on a fixed delay.
set -euo pipefail
kestrand=$(realpath "$1")
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done

work=$(mktemp -d)
xvfb=
program=
cleanup() {
    [ -n "$program" ] && kill "$program" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Retries a command for up to 20 seconds.
wait_for() {
    local tries=200
    until "$@" >/dev/null 2>&1; do
        ((--tries > 0)) || { echo "FAIL: timed out waiting for: $* (line ${BASH_LINENO[0]})"; exit 1; }
        sleep 0.1
    done
}
window_named() { xdotool search --name "^$1\$"; }
has_focus() { window_named "$1" | grep -qx "$(xdotool getwindowfocus -f)"; }
file_has_content() { [ -s "$1" ]; }
not() { ! "$@"; }

# Xvfb picks a free display and writes its number to the descriptor.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
wait_for file_has_content "$work/display"
export DISPLAY=":$(cat "$work/display")"

printf 'Tab\there\r\nbell\a\r' >"$work/in.txt"
(cd "$work" && exec "$kestrand") &
program=$!
wait_for has_focus Kestrand # the window has the keyboard

xdotool type --delay 10 in.txt
xdotool key Tab
xdotool type --delay 10 out.txt
xdotool key Tab Tab Tab Tab Tab Return
wait_for window_named Information
wait_for file_has_content "$work/out.txt"
wait_for has_focus Information # the notice has the keyboard before Enter goes to it
xdotool key Return
wait_for not window_named Information
wait_for has_focus Kestrand # back from the notice

expected=$(printf 'Tab<#9#>here\r\nbell<#7#><#13#>\r\n' | od -c)
actual=$(od -c <"$work/out.txt")
[ "$actual" = "$expected" ] || { echo "FAIL: output is"; echo "$actual"; exit 1; }

xdotool key Escape
status=0
wait "$program" || status=$?
program=
[ "$status" -eq 0 ] || { echo "FAIL: the program ended with status $status"; exit 1; }
echo "PASS: typed names, converted, closed the notice, Esc ended the program with status 0"
