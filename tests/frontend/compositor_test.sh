#!/usr/bin/env bash
# The window as a native Wayland client under a real compositor: weston (x11 backend, pixman
# renderer) nested in Xvfb, the window driven by xdotool through weston's output window, as a
# person would with the mouse and keyboard. Weston draws no title bars, so Qt draws its own,
# maximize button included: a double click on that title bar and a click on the button leave
# the program running and the window at its size, still drawing; then a conversion of the file
# named on the command line, its notice closed with Enter, and Esc ends the program with status
# 0. What the window shows is read from the screen (weston_screen.py), which window has the
# keyboard from weston's protocol log (weston_log.py). Every step waits on what can be seen or
# read there, never on a fixed delay.
set -euo pipefail
kestrand=$(realpath "$1")
here=$(dirname "$0")
for tool in Xvfb xdotool weston; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
/usr/bin/python3 -c 'import Xlib' 2>/dev/null || { echo "SKIP: python3-xlib is missing"; exit 77; }
dpkg-query -W -f='${Status}' qt6-wayland 2>/dev/null | grep -q 'install ok installed' ||
    { echo "SKIP: Qt's Wayland plugin (qt6-wayland) is missing"; exit 77; }

work=$(mktemp -d)
xvfb=
weston=
program=
ending=
cleanup() {
    local process
    for process in "$program" "$ending" "$weston" "$xvfb"; do
        if [ -n "$process" ]; then
            kill "$process" 2>/dev/null || true
        fi
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Retries a command for up to 30 seconds; the program ending meanwhile fails at once.
wait_for() {
    local tries=300
    until "$@" >/dev/null 2>&1; do
        if [ -n "$program" ] && process_ended "$program"; then
            echo "FAIL: the program ended while waiting for: $* (line ${BASH_LINENO[0]})"
            cat "$work/stderr"
            exit 1
        fi
        ((--tries > 0)) || { echo "FAIL: timed out waiting for: $* (line ${BASH_LINENO[0]})"; exit 1; }
        sleep 0.1
    done
}
file_has_content() { [ -s "$1" ]; }
is_socket() { [ -S "$1" ]; }
not() { ! "$@"; }
# Gone, or a zombie waiting for this script to collect its status.
process_ended() { ! kill -0 "$1" 2>/dev/null || grep -q ') Z ' "/proc/$1/stat"; }

background=204060
windows() { /usr/bin/python3 "$here/weston_screen.py" windows "$background"; }
# The one window on the screen is the main window at the size it was first shown with.
only_window_at_size() {
    local found
    found=$(windows)
    [ "$(wc -l <<<"$found")" -eq 1 ] && [ "$(cut -d' ' -f3,4 <<<"$found")" = "$size" ]
}
digest() {
    local rectangle
    read -ra rectangle <<<"$(windows)"
    /usr/bin/python3 "$here/weston_screen.py" digest "${rectangle[@]}"
}
focus_is() { [ "$(/usr/bin/python3 "$here/weston_log.py" focus "$work/weston.log")" = "$1" ]; }
# The compositor has answered the window's last request for the normal state: a configure it
# acknowledged afterwards, to the same surface or to the window shown anew.
normal_state_answered() {
    local asked
    asked=$(grep -n 'unset_maximized()' "$work/weston.log" | tail -1 | cut -d: -f1)
    [ -n "$asked" ] && tail -n +"$asked" "$work/weston.log" | grep -q 'ack_configure('
}
asked_for_normal_state() { [ "$(grep -c 'unset_maximized()' "$work/weston.log")" -gt "$1" ]; }

# Xvfb as in the end-to-end test; weston's output window covers its screen exactly.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
wait_for file_has_content "$work/display"
DISPLAY=":$(cat "$work/display")"
export DISPLAY
# A plain background to tell windows from, no panel, no lock, no animations, and no on-screen
# keyboard, which would take the keys xdotool types.
cat >"$work/weston.ini" <<INI
[core]
idle-time=0
[shell]
background-color=0xff$background
panel-position=none
locking=false
animation=none
close-animation=none
startup-animation=none
focus-animation=none
[input-method]
path=
INI
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
weston --backend=x11-backend.so --use-pixman --width=1024 --height=768 --socket=wayland-test \
    --config="$work/weston.ini" --log="$work/weston.log" --logger-scopes=log,proto \
    </dev/null >/dev/null 2>&1 &
weston=$!
# The socket comes once the output is there.
wait_for is_socket "$XDG_RUNTIME_DIR/wayland-test"
# The pointer waits in a corner, where it hides no window.
xdotool mousemove 1023 767

printf 'Tab\there\r\nbell\a\r' >"$work/in.txt"
# Natively on Wayland: no X display to fall back to.
(cd "$work" && exec env -u DISPLAY WAYLAND_DISPLAY=wayland-test QT_QPA_PLATFORM=wayland \
    "$kestrand" in.txt 2>"$work/stderr") &
program=$!
wait_for focus_is Kestrand
wait_for test "$(windows | wc -l)" -eq 1
size=$(windows | cut -d' ' -f3,4)

# Clicks at a place of the title bar, counted from the window's top right corner.
click_title_bar() {
    local x y w
    read -r x y w _ <<<"$(windows)"
    xdotool mousemove $((x + w - $1)) $((y + 15)) click --repeat "$2" --delay 80 1 mousemove 1023 767
}
# Qt's own ways to maximize: a double click on the title bar (away from its buttons), then its
# maximize button, the second of the three from the right.
asked=$(grep -c 'unset_maximized()' "$work/weston.log" || true)
click_title_bar 300 2
click_title_bar 40 1
wait_for asked_for_normal_state "$asked"
wait_for normal_state_answered
wait_for focus_is Kestrand
wait_for only_window_at_size
before=$(digest)

# The output's name, typed into its field, then OK.
xdotool key alt+o
xdotool type --delay 10 out.txt
xdotool key Tab Tab Tab Tab Tab Return
wait_for file_has_content "$work/out.txt"
wait_for focus_is Information
xdotool key Return
wait_for focus_is Kestrand
[ "$(od -c <"$work/out.txt")" = "$(printf 'Tab<#9#>here\r\nbell<#7#><#13#>\r\n' | od -c)" ] ||
    { echo "FAIL: out.txt is"; od -c <"$work/out.txt"; exit 1; }
# The window is drawn anew: the name typed into it shows.
wait_for only_window_at_size
wait_for not test "$(digest)" = "$before"

xdotool key Escape
# Its end is what is waited for now, not a failure.
ending=$program
program=
wait_for process_ended "$ending"
status=0
wait "$ending" || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: Esc ended the program with status $status: $(cat "$work/stderr")"; exit 1; }
echo "PASS: under weston the window survived a double click on its title bar and its maximize"
echo "      button at its size ($size), converted a file and ended by Esc with status 0"
