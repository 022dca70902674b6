#!/usr/bin/env bash
# A person's session with kestrand.exe under Wine, on a real X server with a window manager:
# start it on a file and convert; open and close both choosers; leave the fields empty one by
# one, so each notice shows and the next keys go where it sends the focus; name a missing
# input and identical files; fail to create the output, and go on; convert an input fed
# slowly through a named pipe while the progress window shows; cancel two such conversions,
# with Esc and with its Cancel button; end with Esc; close a second run during a conversion.
# The earlier output stays whole, no temporary stays behind, both runs end with status 0.
# Every step waits on what can be seen, never on a fixed delay.
# Arguments: kestrand.exe and pipe_relay.exe.
set -euo pipefail
kestrand=$(realpath "$1")
relay=$(realpath "$2")
x_client=$(dirname "$0")/../frontend/x_client.py
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
for tool in Xvfb xdotool openbox "$wine" "$wineserver"; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is missing"; exit 77; }
done
/usr/bin/python3 -c 'import Xlib' 2>/dev/null || { echo "SKIP: python3-xlib is missing"; exit 77; }

work=$(mktemp -d)
files=$work/files # where the conversions happen; at the end it holds what they made, no more
mkdir "$files"
export WINEPREFIX=$work/prefix WINEDEBUG=-all
# Wine makes its server's folder in TMPDIR; there it goes with the rest.
export TMPDIR=$work/tmp
mkdir "$TMPDIR"
xvfb=
manager=
program=
relays=()
cleanup() {
    exec 4>&- # a relay's feed
    local process
    for process in "$program" "${relays[@]}"; do
        if [ -n "$process" ]; then kill "$process" 2>/dev/null || true; fi
    done
    # Whatever else runs in the prefix, its server too.
    if [ -d "$WINEPREFIX" ]; then "$wineserver" -k 2>/dev/null || true; fi
    for process in "$manager" "$xvfb"; do
        if [ -n "$process" ]; then kill "$process" 2>/dev/null || true; fi
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Says where, innermost call first.
fail() {
    local lines=${BASH_LINENO[*]}
    echo "FAIL: $* (lines ${lines% 0})"
    exit 1
}
# Retries a command for up to 30 seconds: Wine starts slowly on a busy machine.
wait_for() {
    local deadline=$((SECONDS + 30))
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || fail "timed out waiting for: $*"
        sleep 0.1
    done
}
not() { ! "$@"; }
file_has_content() { [ -s "$1" ]; }
# Gone, or a zombie waiting for this script to collect its status.
process_ended() { ! kill -0 "$1" 2>/dev/null || grep -q ') Z ' "/proc/$1/stat"; }

# A prefix of the test's own, made before there is a display, so no installer asks anything.
# Its processes must be gone before the program starts: the desktop process they leave for a
# while has no display, and a window then cannot be made.
env -u DISPLAY WINEDLLOVERRIDES='mscoree,mshtml=' "$wine" wineboot -i >/dev/null 2>&1
"$wineserver" -w

# Xvfb picks a free display and writes its number to the descriptor. Without -noreset it resets
# whenever its last client leaves (a probe of xdotool's, a program that ended), and a program
# that connects meanwhile is refused.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
wait_for file_has_content "$work/display"
DISPLAY=":$(cat "$work/display")"
export DISPLAY
# Wine's dialogs take the keyboard through the window manager, as on a desktop.
openbox --sm-disable >/dev/null 2>&1 &
manager=$!
wait_for xdotool get_num_desktops # answered once a window manager runs

window_named() { xdotool search --name "^$1\$"; }
has_focus() { window_named "$1" | grep -qx "$(xdotool getwindowfocus -f)"; }
# The failure display is captioned with the program's file name, "kestrand", which the
# (case-blind) search also finds in the main window's caption: it is any other such window.
failure_shown() { xdotool search --onlyvisible --name '^kestrand$' | grep -vx "$window"; }
failure_has_focus() { failure_shown | grep -qx "$(xdotool getwindowfocus -f)"; }

# Starts the program in the files' folder with these arguments.
start_program() {
    (cd "$files" && exec "$wine" "$kestrand" "$@") 4>&- &
    program=$!
    wait_for has_focus Kestrand # the window has the keyboard
    window=$(xdotool search --onlyvisible --name '^Kestrand$')
}
# Ends with status 0 once the command has asked it to.
expect_program_ends() {
    wait_for process_ended "$program"
    local status=0
    wait "$program" || status=$?
    program=
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

# X sees a Wine window's client area, which is laid out for 96 dots per inch as Xvfb has it.
press_ok() { xdotool mousemove --window "$window" 400 148 click 1; }
# Alt+I, Alt+O, Alt+B, Alt+A select what their field holds, so typing replaces it.
fill() {
    xdotool key "alt+$1"
    xdotool type --delay 10 "$2"
}
empty() {
    xdotool key "alt+$1" BackSpace
}
# Closes the notice with this caption, by Enter or by the key given; the main window has the
# keyboard again.
close_notice() {
    wait_for has_focus "$1" # the notice has the keyboard before the key goes to it
    xdotool key "${2:-Return}"
    wait_for not window_named "$1"
    wait_for has_focus Kestrand
}
expect_output() {
    local expected actual
    expected=$(printf '%b' "$2" | od -c)
    actual=$(od -c <"$files/$1")
    [ "$actual" = "$expected" ] || fail "$1 is"$'\n'"$actual"$'\n'"instead of"$'\n'"$expected"$'\n'
}
# The folder holds exactly these names (a regular expression), no temporary besides.
expect_files() {
    local listed
    listed=$(cd "$files" && ls -A)
    grep -vqxE "$1" <<<"$listed" && fail "left in the folder: $(grep -vxE "$1" <<<"$listed")"
    return 0
}
temporary_exists() { compgen -G "$files/.kestrand-*.tmp"; }

# A named pipe served by pipe_relay.exe, which passes it what is written to descriptor 4,
# and ends it when descriptor 4 is closed. Processes started meanwhile must not hold that
# descriptor open (4>&-), or the pipe would never end. Wine shows a Unix FIFO to a Windows
# program as no file at all, so the FIFO feeds the relay instead.
relays_made=0
serve_pipe() {
    pipe="\\\\.\\pipe\\kestrand-e2e-$$-$((++relays_made))"
    rm -f "$work/feed" "$work/relay.out"
    mkfifo "$work/feed"
    "$wine" "$relay" "$pipe" <"$work/feed" >"$work/relay.out" &
    relays+=($!)
    exec 4>"$work/feed"
    wait_for grep -q ready "$work/relay.out"
}
end_pipe() {
    exec 4>&-
    wait_for process_ended "${relays[-1]}"
    wait "${relays[-1]}" || true # it fails once its reader has gone
    unset 'relays[-1]'
    rm -f "$work/feed" "$work/relay.out"
}

printf 'Tab\there\r\nbell\a\r' >"$files/in.txt"
converted='Tab<#9#>here\r\nbell<#7#><#13#>\r\n'
printf 'the same file\n' >"$files/same.txt"

# The file named on the command line is the input. Enter in a field presses nothing (else
# enter.txt would be made); on a button it presses that one. From the output field, the tab
# order goes over both markers and both choosers to OK.
start_program in.txt
fill o enter.txt
xdotool key Return
fill o out.txt
xdotool key Tab Tab Tab Tab Tab Return
close_notice Information
expect_output out.txt "$converted"

# Alt+S and Alt+R open the choosers; Esc there closes only the chooser.
open_and_close_chooser() {
    xdotool key "alt+$1"
    wait_for has_focus "$2"
    xdotool key Escape
    wait_for not window_named "$2"
    wait_for has_focus Kestrand
}
open_and_close_chooser s 'Name of ANSI or ASCII file'
open_and_close_chooser r 'Name of Target Project File'

# Each notice sends the focus to the field it names, with the caret at the end: what is typed
# next goes there, and the conversion shows where it went. A marker takes four characters.
empty o
empty b
empty a
press_ok
close_notice Warning # no output's name
xdotool type --delay 10 two.txt
press_ok
close_notice Warning # no "before" marker
xdotool type --delay 10 '['
press_ok
close_notice Warning Escape # no "after" marker: Esc closes a notice as Enter does
xdotool type --delay 10 ']]]]X' # the X is refused
press_ok
close_notice Information
marked='Tab[9]]]]here\r\nbell[7]]]][13]]]]\r\n'
expect_output two.txt "$marked"

fill i in # no such file; the caret is left after it
fill o three.txt
press_ok
close_notice Error
xdotool type --delay 10 .txt
press_ok
close_notice Information
expect_output three.txt "$marked"

# The same file by another spelling; the focus goes to the input field.
fill i same.txt
fill o "Z:${files//\//\\}\\same.txt"
press_ok
close_notice Error
xdotool key shift+Home
xdotool type --delay 10 in.txt
press_ok
close_notice Information
expect_output same.txt "$marked"

# An output in a missing folder cannot be created: the failure shows, and the window goes on.
fill o 'nowhere\four.txt'
press_ok
wait_for failure_has_focus
xdotool key Escape # closes the failure as Enter would
wait_for not failure_shown
wait_for has_focus Kestrand
fill o four.txt
press_ok
close_notice Information
expect_output four.txt "$marked"

# An input fed slowly: the progress window shows while the conversion waits for more.
serve_pipe
printf 'first\r\n' >&4
fill i "$pipe"
fill o slow.txt
press_ok
wait_for has_focus Converting
printf 'second\a\n' >&4
end_pipe
close_notice Information
expect_output slow.txt 'first\r\nsecond[7]]]]\r\n'

# A cancel, with Esc or the progress window's Cancel button, ends the conversion and leaves the
# earlier output as it was, no temporary and no notice.
cancel_slow_conversion() {
    serve_pipe
    printf 'partial\r\n' >&4
    fill i "$pipe"
    fill o out.txt
    press_ok
    wait_for has_focus Converting
    wait_for temporary_exists
    "$@"
    wait_for not window_named Converting
    wait_for has_focus Kestrand
    # The window takes the next key itself: no notice came between.
    open_and_close_chooser s 'Name of ANSI or ASCII file'
    end_pipe
    expect_output out.txt "$converted"
    expect_files 'in.txt|same.txt|out.txt|two.txt|three.txt|four.txt|slow.txt'
}
cancel_slow_conversion xdotool key Escape
click_cancel() { xdotool mousemove --window "$(window_named Converting)" 310 104 click 1; }
cancel_slow_conversion click_cancel

# Esc ends the program.
xdotool key Escape
expect_program_ends

# Closing the window during a conversion cancels it and ends the program.
start_program
serve_pipe
printf 'partial\r\n' >&4
fill i "$pipe"
fill o out.txt
press_ok
wait_for window_named Converting
wait_for temporary_exists
/usr/bin/python3 "$x_client" close "$window"
expect_program_ends
end_pipe
expect_output out.txt "$converted"
expect_files 'in.txt|same.txt|out.txt|two.txt|three.txt|four.txt|slow.txt'

echo "PASS: converted the named file; Alt+S and Alt+R opened the choosers; each notice sent"
echo "      the focus to its field; a marker took four characters; the failure showed and the"
echo "      window went on; a slowly fed input converted with its progress shown; cancels with"
echo "      Esc and Cancel left the earlier output and nothing else; Esc, and closing during a"
echo "      conversion, ended the program with status 0"
