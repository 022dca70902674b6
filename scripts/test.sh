#!/usr/bin/env bash
# Builds Kestrand with its tests (installing what is missing) and runs every test.
# --thorough, as CI runs it, also checks the formatting (clang-format) and runs clang-tidy on the
# core and the command line (.clang-tidy), runs the suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer (in build-sanitizers/), the core's and the command line's tests
# built with ThreadSanitizer (in build-threads/), the differential fuzzer for a minute (in
# build-fuzz/, with clang), and installs and removes the Debian package (needs root).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

thorough=false
case "${1:-}" in
--thorough) thorough=true ;;
"") ;;
*)
    echo "usage: $0 [--thorough]" >&2
    exit 2
    ;;
esac

ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
$thorough && ensure_packages "${THOROUGH_PACKAGES[@]}"

build_and_test() {
    local folder=$1
    shift
    cmake -S . -B "$folder" -G Ninja -DKESTRAND_WARNINGS_AS_ERRORS=ON -DKESTRAND_BUILD_TESTS=ON \
        "$@" >/dev/null
    cmake --build "$folder"
    ctest --test-dir "$folder" --output-on-failure -j "$(nproc)"
}

if $thorough; then
    echo "Checking the formatting and running clang-tidy on the core and the command line"
    git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRAND_BUILD_TESTS=ON >/dev/null
    git ls-files 'transcription/*.cpp' 'cli/*.cpp' | xargs clang-tidy -p build --quiet
    CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKESTRAND_BUILD_FUZZER=ON >/dev/null
    cmake --build build-fuzz --target transcriber_fuzzer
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
    build_and_test build-sanitizers -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRAND_SANITIZE=ON
    # The read-ahead thread is the core's only concurrency; the window is left out.
    cmake -S . -B build-threads -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKESTRAND_WARNINGS_AS_ERRORS=ON -DKESTRAND_SANITIZE_THREADS=ON >/dev/null
    cmake --build build-threads --target transcription_tests cli_tests
    ctest --test-dir build-threads --output-on-failure -j "$(nproc)" \
        -E '^(main_form_tests|end_to_end|packaging_.*)$'
fi
# The package is built from, and installed for, the Release build only.
$thorough && export KESTRAND_TEST_DEB_INSTALL=1
build_and_test build -DCMAKE_BUILD_TYPE=Release
