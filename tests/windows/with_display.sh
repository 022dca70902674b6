#!/bin/bash
# Runs a Windows program under Wine on an X server of its own, for tests that make windows,
# in a Wine prefix of its own: the desktop process a prefix keeps belongs to one display, and
# goes with it, which must not touch the other tests' prefix.
set -euo pipefail
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all
# Wine makes its server's folder in TMPDIR; there it goes with the rest.
export TMPDIR=$work/tmp
mkdir "$TMPDIR"
xvfb=
cleanup() {
    "$wineserver" -k 2>/dev/null || true
    if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
# Made before there is a display, so nothing asks anything; its processes must be gone
# before a window is made.
env -u DISPLAY WINEDLLOVERRIDES='mscoree,mshtml=' "$wine" wineboot -i >/dev/null 2>&1
"$wineserver" -w
# Xvfb picks a free display and writes its number to the descriptor. Without -noreset it resets
# whenever its last client leaves (a probe of xdotool's, a program that ended), and a program
# that connects meanwhile is refused.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
DISPLAY=":$(cat "$work/display")" "$wine" "$@"
