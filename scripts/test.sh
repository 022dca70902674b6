#!/usr/bin/env bash
# Builds Kestrand with its tests (installing what is missing) and runs every test.
# --with-sanitizers runs the suite a second time, built with AddressSanitizer and
# UndefinedBehaviorSanitizer, in build-sanitizers/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

build_and_test() {
    local folder=$1
    shift
    cmake -S . -B "$folder" -G Ninja -DKESTRAND_WARNINGS_AS_ERRORS=ON "$@" >/dev/null
    cmake --build "$folder"
    ctest --test-dir "$folder" --output-on-failure -j "$(nproc)"
}

build_and_test build -DCMAKE_BUILD_TYPE=Release -DKESTRAND_BUILD_TESTS=ON
case "${1:-}" in
--with-sanitizers)
    build_and_test build-sanitizers -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKESTRAND_SANITIZE=ON \
        -DKESTRAND_BUILD_TESTS=ON
    ;;
"") ;;
*)
    echo "usage: $0 [--with-sanitizers]" >&2
    exit 2
    ;;
esac
