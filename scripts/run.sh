#!/usr/bin/env bash
# Builds Kestrand (installing what is missing) and starts its window.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"

# The "window" preset of CMakePresets.json, in build/.
cmake --preset window >/dev/null
cmake --build --preset window
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    # The virtual X server suggested below, with the xauth that xvfb-run needs, so that the
    # suggestion works as given.
    ensure_packages xvfb xauth
    cat >&2 <<'MESSAGE'
Kestrand is built, but there is no display to show its window on (neither DISPLAY nor
WAYLAND_DISPLAY is set). Run this from a desktop session, or on a virtual X server:
    xvfb-run ./scripts/run.sh
The command-line tool needs no display: build/bin/kestrand-cli --help
MESSAGE
    exit 1
fi
exec build/bin/kestrand
