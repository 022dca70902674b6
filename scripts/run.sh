#!/usr/bin/env bash
# Builds Kestrand (installing what is missing) and starts it. Arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}"

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRAND_BUILD_TESTS=OFF >/dev/null
cmake --build build
if [ $# -eq 0 ]; then
    set -- --help
fi
exec build/bin/kestrand-cli "$@"
