#!/usr/bin/env bash
# The functions below run as steps, through run_step, which shellcheck does not follow.
# shellcheck disable=SC2317
# Builds Kestrand with its tests (installing what is missing) and runs every test.
# --thorough, as CI runs it, also checks the formatting (clang-format) and the shell scripts
# (shellcheck), runs clang-tidy on the core, the command line and the window (.clang-tidy), for
# Linux and for Windows, runs
# the suite built with AddressSanitizer and UndefinedBehaviorSanitizer, the core's and the
# command line's tests built with ThreadSanitizer, the differential fuzzers of the transcriber
# and of the input summary for a minute each (with clang), the core's and the command line's tests built for arm64 and s390x and run under
# qemu-user, installs and removes the Debian package (needs root), and then does what --windows
# does.
# --windows alone builds the Windows part with MinGW-w64 and runs its tests under Wine, in a
# Wine prefix of their own. Each build is a preset of CMakePresets.json in a folder of its own
# (build-tests/, build-sanitizers/, build-threads/, build-fuzz/, build-arm64/, build-s390x/,
# build-windows/), so nothing is built again for another.
# Every run ends the same way: each step's result is listed, and the exit status is 0 exactly
# when every step that ran passed (scripts/steps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
source scripts/steps.sh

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
    if [ ! -d "$prefix" ]; then
        WINEPREFIX="$PWD/$prefix" WINEDEBUG=-all /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1
    fi
    ctest --preset windows -j "$(nproc)"
}
check_formatting() {
    git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
}
check_shell_scripts() {
    shellcheck --external-sources scripts/*.sh .ci/run
}
run_clang_tidy() {
    cmake --preset tests >/dev/null # for its compile commands
    # The window's sources include what Qt's moc and uic generate.
    cmake --build --preset tests --target frontend_autogen >/dev/null
    # The Windows file layer and window are not in the compile commands of a Linux build.
    git ls-files 'transcription/*.cpp' 'cli/*.cpp' 'frontend/*.cpp' ':!transcription/windows/*' \
        ':!frontend/win32/*' |
        xargs clang-tidy -p build-tests --quiet
}
# The Windows file layer and window, through the compile commands of the Windows build, with
# clang told the target and MinGW-w64's C++ and system headers (not GCC's own intrinsics,
# which clang brings itself).
run_clang_tidy_windows() {
    ensure_packages "${WINDOWS_PACKAGES[@]}"
    cmake --preset windows >/dev/null
    local folder arguments=(--extra-arg=--target=x86_64-w64-mingw32)
    while read -r folder; do
        arguments+=("--extra-arg=-isystem$folder")
    done < <(x86_64-w64-mingw32-g++-posix -E -x c++ - -v </dev/null 2>&1 |
        sed -n '/#include <...> search starts here:/,/End of search list./s/^ //p' |
        grep -v -E '/include(-fixed)?$')
    git ls-files 'transcription/windows/*.cpp' 'frontend/win32/*.cpp' |
        xargs clang-tidy -p build-windows --quiet "${arguments[@]}" \
            --extra-arg=-isystem/usr/x86_64-w64-mingw32/include
}
# Runs one of the differential fuzzers, each against its reference, for a minute from the seeds.
run_fuzzer() {
    local fuzzer=$1
    build_preset fuzz
    # Not local: the trap runs when the step's own subshell exits, after this function has
    # returned, whether it passed or failed.
    scratch=$(mktemp -d)
    trap 'rm -rf "$scratch"' EXIT
    mkdir "$scratch/corpus"
    if ! "build-fuzz/tests/$fuzzer" -max_total_time=60 -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$scratch/" "$scratch/corpus" tests/fuzz/corpus >"$scratch/fuzz.log" 2>&1; then
        cat "$scratch/fuzz.log" >&2
        echo "The fuzzer found a difference; the input is in the log above" >&2
        return 1
    fi
    grep -E '^(stat::number_of_executed_units|Done)' "$scratch/fuzz.log"
}

if $windows_only; then
    run_step "Windows build and tests (Wine)" test_windows
    finish_steps
fi

ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
if $thorough; then
    ensure_packages "${THOROUGH_PACKAGES[@]}" "${CROSS_PACKAGES[@]}"
    run_step "formatting (clang-format)" check_formatting
    run_step "shell scripts (shellcheck)" check_shell_scripts
    run_step "clang-tidy on the core, the command line and the window" run_clang_tidy
    run_step "clang-tidy on the Windows file layer and window (MinGW-w64)" run_clang_tidy_windows
    run_step "differential fuzzer of the transcriber, 60 seconds" run_fuzzer transcriber_fuzzer
    run_step "differential fuzzer of the input summary, 60 seconds" run_fuzzer summary_fuzzer
    run_step "tests under AddressSanitizer and UBSan" test_preset sanitizers
    # The read-ahead thread is the core's only concurrency; the window is left out.
    run_step "core and command-line tests under ThreadSanitizer" test_preset threads
    run_step "core and command-line tests on arm64 (NEON), under qemu-user" test_preset arm64
    run_step "core and command-line tests on s390x (big-endian), under qemu-user" test_preset s390x
    # The package is built from, and installed for, the Release build of the tests only.
    export KESTRAND_TEST_DEB_INSTALL=1
fi
run_step "tests" test_preset tests
if $thorough; then
    run_step "Windows build and tests (Wine)" test_windows
fi
finish_steps
