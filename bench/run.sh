#!/usr/bin/env bash
# Measures kestrand-cli against `cat -v` on this machine and prints the table of targets.
# Builds Release, generates the inputs in a temporary folder (about 2.6 GiB), times pairs side
# by side with hyperfine (medians), counts instructions with callgrind and peak memory with
# /usr/bin/time. Takes a few minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" libbenchmark-dev hyperfine valgrind time
runs=${RUNS:-10}

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTRAND_BUILD_TESTS=OFF \
    -DKESTRAND_BUILD_BENCHMARKS=ON >/dev/null
cmake --build build-bench >/dev/null
cli=$PWD/build-bench/bin/kestrand-cli
make_input=$PWD/build-bench/bin/make_input

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$make_input" crlf 1024 crlf.txt
"$make_input" lf 1024 lf.txt
"$make_input" random 256 random.txt
"$make_input" crlf 64 crlf-64.txt
"$make_input" random 64 random-64.txt

# The median time of each command, in seconds, one per line.
medians() {
    hyperfine --style none -N --warmup 2 --runs "$runs" --export-csv times.csv "$@" >/dev/null
    awk -F, 'NR > 1 { print $4 }' times.csv
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
row() { printf '| %-58s | %-14s | %s |\n' "$1" "$2" "$3"; }

speed_row() {
    local input=$1 label=$2 target=$3
    local times
    mapfile -t times < <(medians --output=null "$cli $input -" "cat -v $input")
    row "$label" "$target" "$(ratio "${times[0]}" "${times[1]}")x ($(printf '%.0f' "$(awk -v t="${times[0]}" 'BEGIN{print t*1000}')") ms vs $(printf '%.0f' "$(awk -v t="${times[1]}" 'BEGIN{print t*1000}')") ms)"
}

instructions_per_byte() {
    valgrind --tool=callgrind --callgrind-out-file=callgrind.out "$cli" "$1" - 2>&1 >/dev/null |
        awk -v size="$(stat -c %s "$1")" '/Collected/ { printf "%.2f", $NF / size }'
}

peak_rss_mib() {
    /usr/bin/time -f %M "$cli" "$1" out.txt 2>&1 >/dev/null | awk '{ printf "%.1f", $1 / 1024 }'
    rm -f out.txt
}

echo "Kestrand benchmark, $(date -u +%Y-%m-%d), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), medians of $runs runs"
echo
row "figure" "target" "measured"
row "---" "---" "---"
speed_row crlf.txt "kestrand-cli IN - vs cat -v IN, 1 GiB CRLF text" "<= 0.5x"
speed_row lf.txt "same, 1 GiB LF-only text" "<= 0.5x"
speed_row random.txt "same, 256 MiB random bytes" "<= 0.2x"
row "instructions per input byte, 64 MiB CRLF text" "<= 1.5" "$(instructions_per_byte crlf-64.txt)"
row "instructions per input byte, 64 MiB random bytes" "<= 5" "$(instructions_per_byte random-64.txt)"
row "peak RSS, 1 GiB CRLF text to a file" "<= 8 MiB" "$(peak_rss_mib crlf.txt) MiB"
mapfile -t times < <(medians --prepare 'rm -f out.txt' \
    "$cli crlf.txt out.txt" "sh -c 'cat -v crlf.txt > out.txt; sync out.txt'")
row "file output vs cat -v IN > OUT; sync OUT, fresh output" "<= 1.0x" "$(ratio "${times[0]}" "${times[1]}")x"
