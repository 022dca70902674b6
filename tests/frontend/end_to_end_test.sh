#!/usr/bin/env bash
# A person's session with the real program on a real X server: start it on a file whose name
# is not UTF-8, type the output's name, tab to OK, press Enter, close the "Done." box and check
# the output's bytes; drop a slowly fed FIFO on the input field and convert it, while the
# window answers the window manager's ping and a progress window shows; cancel with Esc a
# conversion that waits for a writer, and one whose output FIFO has no reader, then convert
# again; a reader that leaves the output FIFO is a failure shown, and the window goes on;
# closing the window during a conversion ends the program with status 0, and a termination
# signal during one ends it by that signal. Nothing is left behind. Every step waits on what
# can be seen, never on a fixed delay.
set -euo pipefail
kestrand=$(realpath "$1")
x_client=$(dirname "$0")/x_client.py
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
/usr/bin/python3 -c 'import Xlib' 2>/dev/null || { echo "SKIP: python3-xlib is missing"; exit 77; }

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
# Gone, or a zombie waiting for this script to collect its status.
process_ended() { ! kill -0 "$1" 2>/dev/null || grep -q ') Z ' "/proc/$1/stat"; }

# Xvfb picks a free display and writes its number to the descriptor. Without -noreset it resets
# whenever its last client leaves (a probe of xdotool's, a program that ended), and a program
# that connects meanwhile is refused.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
wait_for file_has_content "$work/display"
export DISPLAY=":$(cat "$work/display")"

input=$'in\xff.txt' # a name that is not UTF-8, taken as the bytes it is
printf 'Tab\there\r\nbell\a\r' >"$work/$input"
head -c 4M /dev/zero >"$work/big.bin" # more than any output pipe holds
mkfifo "$work/slow.fifo" "$work/waiting.fifo" "$work/out.fifo"
(cd "$work" && exec "$kestrand" "$input") &
program=$!
wait_for has_focus Kestrand # the window has the keyboard
window=$(xdotool search --onlyvisible --name '^Kestrand$')

# Converts whatever the input field holds into the output named here.
convert_into() {
    xdotool key alt+o # selects what the field holds, so typing replaces it
    xdotool type --delay 10 "$1"
    xdotool key Tab Tab Tab Tab Tab Return
}
close_notice() {
    wait_for window_named Information
    wait_for has_focus Information # the notice has the keyboard before Enter goes to it
    xdotool key Return
    wait_for not window_named Information
    wait_for has_focus Kestrand # back from the notice
}
expect_output() {
    local expected actual
    expected=$(printf "$2" | od -c)
    actual=$(od -c <"$work/$1")
    [ "$actual" = "$expected" ] || { echo "FAIL: $1 is"; echo "$actual"; exit 1; }
}
drop_on_input_field() { /usr/bin/python3 "$x_client" drop "$window" 296 28 "$1"; }
# The failure display, captioned with the program's name like the window (the search ignores
# case), is any other window of that name.
failure_shown() { xdotool search --onlyvisible --name '^kestrand$' | grep -vx "$window"; }
failure_has_focus() { failure_shown | grep -qx "$(xdotool getwindowfocus -f)"; }

# The file named on the command line is the input.
convert_into out.txt
close_notice
expect_output out.txt 'Tab<#9#>here\r\nbell<#7#><#13#>\r\n'

# A dropped FIFO, fed for two seconds: the window stays alive and shows its progress.
drop_on_input_field "$work/slow.fifo"
convert_into slow.txt
for line in $(seq 20); do printf 'line\t%d\r\n' "$line"; sleep 0.1; done >"$work/slow.fifo" &
wait_for window_named Converting
/usr/bin/python3 "$x_client" ping "$window" || { echo "FAIL: no answer to a ping"; exit 1; }
close_notice
expect_output slow.txt "$(for line in $(seq 20); do printf 'line<#9#>%d\\r\\n' "$line"; done)"

# Esc in the progress window cancels a conversion that waits for a writer.
drop_on_input_field "$work/waiting.fifo"
convert_into cancelled.txt
wait_for window_named Converting
wait_for has_focus Converting
xdotool key Escape
wait_for not window_named Converting
wait_for has_focus Kestrand
no_leftovers() {
    local leftovers
    leftovers=$(cd "$work" && ls -A |
        grep -vxE $'display|in\xff.txt|big.bin|(out|slow|again).txt|(slow|waiting|out).fifo' || true)
    [ -z "$leftovers" ] || { echo "FAIL: a stopped conversion left: $leftovers"; exit 1; }
}
no_leftovers

# Esc cancels a conversion whose output FIFO has no reader; the next one runs as ever.
drop_on_input_field "$work/$input"
convert_into out.fifo
wait_for window_named Converting
wait_for has_focus Converting
xdotool key Escape
wait_for not window_named Converting
wait_for has_focus Kestrand
convert_into again.txt
close_notice
expect_output again.txt 'Tab<#9#>here\r\nbell<#7#><#13#>\r\n'
no_leftovers

# A reader that leaves the output FIFO after a few bytes is a failure shown; the window goes
# on.
drop_on_input_field "$work/big.bin"
head -c 100 "$work/out.fifo" >/dev/null &
convert_into out.fifo
wait_for failure_has_focus
xdotool key Return
wait_for not failure_shown
wait_for has_focus Kestrand
no_leftovers

# Closing the window while a conversion waits for a writer cancels it and ends the program.
drop_on_input_field "$work/waiting.fifo"
convert_into closed.txt
wait_for window_named Converting
/usr/bin/python3 "$x_client" close "$window"
wait_for process_ended "$program"
status=0
wait "$program" || status=$?
program=
[ "$status" -eq 0 ] || { echo "FAIL: the program ended with status $status"; exit 1; }
no_leftovers

# A termination signal during a conversion stops it and ends the program by that signal.
(cd "$work" && exec "$kestrand" waiting.fifo) &
program=$!
wait_for has_focus Kestrand
window=$(xdotool search --onlyvisible --name '^Kestrand$')
convert_into signalled.txt
wait_for window_named Converting
kill -USR1 "$program"
wait_for process_ended "$program"
status=0
wait "$program" || status=$?
program=
[ "$status" -eq $((128 + 10)) ] || { echo "FAIL: SIGUSR1 ended the program with $status"; exit 1; }
no_leftovers
echo "PASS: converted a named file whose name is not UTF-8 and a dropped slow FIFO with pings"
echo "      answered and progress shown; cancelled with Esc a conversion waiting for a writer"
echo "      and one waiting for a reader; showed a reader that left as a failure; closing the"
echo "      window during a conversion ended the program with status 0, SIGUSR1 by SIGUSR1"
