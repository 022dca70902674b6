#!/usr/bin/env bash
# Builds Kestrand with its tests (installing what is missing) and runs every test.
# --thorough, as CI runs it, also checks the formatting (clang-format) and runs clang-tidy on the
# core, the command line and the window (.clang-tidy), runs the suite built with
# AddressSanitizer and UndefinedBehaviorSanitizer, the core's and the command line's tests
# built with ThreadSanitizer, the differential fuzzer for a minute (with clang), installs and
# removes the Debian package (needs root), and then does what --windows does.
# --windows alone builds the Windows part with MinGW-w64 and runs its tests under Wine, in a
# Wine prefix of their own. Each build is a preset of CMakePresets.json in a folder of its own
# (build-tests/, build-sanitizers/, build-threads/, build-fuzz/, build-windows/), so nothing is
# built again for another.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

thorough=false
windows_only=false
case "${1:-}" in
--thorough) thorough=true ;;
--windows) windows_only=true ;;
"") ;;
*)
    echo "usage: $0 [--thorough | --windows]" >&2
    exit 2
    ;;
esac

# Configures and builds one of the presets in CMakePresets.json, each in a folder of its own.
build_preset() {
    cmake --preset "$1" >/dev/null
    cmake --build --preset "$1"
}
test_preset() {
    build_preset "$1"
    ctest --preset "$1" -j "$(nproc)"
}
test_windows() {
    ensure_packages cmake ninja-build "${WINDOWS_PACKAGES[@]}"
    build_preset windows
    # The prefix the windows test preset names, made once; a fresh one takes a few seconds.
    local prefix=build-windows/wine-prefix
    [ -d "$prefix" ] || WINEPREFIX="$PWD/$prefix" WINEDEBUG=-all /usr/lib/wine/wine64 wineboot -i \
        >/dev/null 2>&1
    ctest --preset windows -j "$(nproc)"
}

if $windows_only; then
    test_windows
    exit
fi
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
$thorough && ensure_packages "${THOROUGH_PACKAGES[@]}"

if $thorough; then
    echo "Checking the formatting and running clang-tidy on the core, the command line and the window"
    git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
    cmake --preset tests >/dev/null # for its compile commands
    # The window's sources include what Qt's moc and uic generate.
    cmake --build --preset tests --target frontend_autogen >/dev/null
    # The Windows file layer and window are not in the compile commands of a Linux build.
    git ls-files 'transcription/*.cpp' 'cli/*.cpp' 'frontend/*.cpp' ':!transcription/windows/*' \
        ':!frontend/win32/*' |
        xargs clang-tidy -p build-tests --quiet
    build_preset fuzz
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    mkdir "$scratch/corpus"
    echo "Fuzzing the transcriber against the reference rule for 60 seconds"
    if ! build-fuzz/tests/transcriber_fuzzer -max_total_time=60 -max_len=4096 \
        -print_final_stats=1 -artifact_prefix="$scratch/" "$scratch/corpus" tests/fuzz/corpus \
        >"$scratch/fuzz.log" 2>&1; then
        cat "$scratch/fuzz.log" >&2
        echo "The fuzzer found a difference; the input is in the log above" >&2
        exit 1
    fi
    grep -E '^(stat::number_of_executed_units|Done)' "$scratch/fuzz.log"
    test_preset sanitizers
    # The read-ahead thread is the core's only concurrency; the window is left out.
    test_preset threads
fi
# The package is built from, and installed for, the Release build of the tests only.
$thorough && export KESTRAND_TEST_DEB_INSTALL=1
test_preset tests
$thorough && test_windows
