#!/usr/bin/env bash
# Measures kestrand-cli against `cat -v` on this machine and prints the table of targets.
# Builds Release, generates the inputs in a temporary folder (about 2.6 GiB), times the two
# commands of each pair alternately with hyperfine (medians of the times and of the per-pair
# ratios), counts instructions with callgrind and peak memory with /usr/bin/time. Takes a few
# minutes; RUNS sets the number of pairs (default 11; five times as many for the small input).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
ensure_packages "${BUILD_PACKAGES[@]}" libbenchmark-dev hyperfine valgrind time
runs=${RUNS:-11}

cmake --preset bench >/dev/null # in build-bench/
cmake --build --preset bench >/dev/null
cli=$PWD/build-bench/bin/kestrand-cli
make_input=$PWD/build-bench/bin/make_input
with=$PWD/build-bench/bin/transcribe_with

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$make_input" crlf 1024 crlf.txt
"$make_input" lf 1024 lf.txt
"$make_input" random 256 random.txt
"$make_input" crlf 64 crlf-64.txt
"$make_input" random 64 random-64.txt
head -c 2048 crlf-64.txt >small.txt

# Runs two commands alternately, a pair at a time, so both meet the same load; prints the
# median of the first's times, of the second's, and of the per-pair ratios (the first two pairs
# warm up and are dropped). Which command goes first changes every pair: the first of a
# hyperfine run is about a tenth slower on a command of a few milliseconds. Extra arguments go
# to hyperfine (--prepare). `pairs` overrides the number of pairs.
paired() {
    local a=$1 b=$2 count=${pairs:-$runs}
    shift 2
    : >pairs.txt
    for ((pair = 0; pair < count + 2; pair++)); do
        if ((pair % 2 == 0)); then
            hyperfine --style none -N --runs 1 --export-csv pair.csv "$@" "$a" "$b" >/dev/null
        else
            hyperfine --style none -N --runs 1 --export-csv pair.csv "$@" "$b" "$a" >/dev/null
        fi
        ((pair < 2)) || awk -F, -v swapped=$((pair % 2)) '
            NR == 2 { first = $2 } NR == 3 { second = $2 }
            END { a = swapped ? second : first; b = swapped ? first : second; print a, b, a / b }
        ' pair.csv >>pairs.txt
    done
    for column in 1 2 3; do
        sort -g -k"$column","$column" pairs.txt |
            awk -v c="$column" '{ v[NR] = $c } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'
    done
}
row() { printf '| %-58s | %-9s | %s |\n' "$1" "$2" "$3"; }
# A row for a pair: the median ratio, then the median times in milliseconds.
paired_row() {
    local label=$1 target=$2
    shift 2
    local figures
    mapfile -t figures < <(paired "$@")
    row "$label" "$target" "$(awk -v a="${figures[0]}" -v b="${figures[1]}" -v r="${figures[2]}" \
        'BEGIN {
            format = b < 0.1 ? "%.2fx (%.1f ms vs %.1f ms)" : "%.2fx (%.0f ms vs %.0f ms)"
            printf format, r, a * 1000, b * 1000
        }')"
}

# Instructions of the command after the input file, per byte of that file.
instructions_per_byte() {
    local input=$1
    shift
    valgrind --tool=callgrind --callgrind-out-file=callgrind.out "$@" 2>&1 >/dev/null |
        awk -v size="$(stat -c %s "$input")" '/Collected/ { printf "%.2f", $NF / size }'
}

# The options and the input before it go to kestrand-cli, which writes out.txt; the summary's
# lines on standard error come before the figure, which is the last line.
peak_rss_mib() {
    /usr/bin/time -f %M "$cli" "$@" out.txt 2>&1 >/dev/null | awk 'END { printf "%.1f", $1 / 1024 }'
    rm -f out.txt
}

echo "Kestrand benchmark, $(date -u +%Y-%m-%d), $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), medians of $runs alternating pairs"
echo
row "figure" "target" "measured"
row "---" "---" "---"
paired_row "kestrand-cli IN - vs cat -v IN, 1 GiB CRLF text" "<= 0.5x" "$cli crlf.txt -" "cat -v crlf.txt"
paired_row "same, 1 GiB LF-only text" "<= 0.5x" "$cli lf.txt -" "cat -v lf.txt"
paired_row "same, 256 MiB random bytes" "<= 0.2x" "$cli random.txt -" "cat -v random.txt"
# Through a pipe, as a filter is mostly used; both sides pay the same shell.
paired_row "text piped to cat vs cat IN piped to cat, 1 GiB CRLF text" "<= 1.25x" \
    "sh -c '$cli crlf.txt - | cat >/dev/null'" "sh -c 'cat crlf.txt | cat >/dev/null'"
paired_row "random bytes piped to cat vs cat -v IN piped to cat, 256 MiB" "<= 0.15x" \
    "sh -c '$cli random.txt - | cat >/dev/null'" "sh -c 'cat -v random.txt | cat >/dev/null'"
# A few milliseconds each, mostly starting the process: more pairs even out the noise.
pairs=$((runs * 5)) paired_row "2 KB of CRLF text, whole process, vs cat -v IN" "<= 1.1x" \
    "$cli small.txt -" "cat -v small.txt"
# The input summary beside a plain run, and --check, which summarises without converting and
# writes no output (and exits with 1 on its findings, which hyperfine is told to accept).
paired_row "--summary vs a plain run, 1 GiB CRLF text" "<= 1.10x" \
    "$cli --summary crlf.txt -" "$cli crlf.txt -"
paired_row "same, 256 MiB random bytes" "<= 1.10x" "$cli --summary random.txt -" "$cli random.txt -"
paired_row "--check vs a plain run, 1 GiB CRLF text" "<= 0.5x" "$cli --check crlf.txt" \
    "$cli crlf.txt -" -i
paired_row "same, 256 MiB random bytes" "<= 0.5x" "$cli --check random.txt" "$cli random.txt -" -i
row "instructions per input byte, 64 MiB CRLF text" "<= 1.5" \
    "$(instructions_per_byte crlf-64.txt "$cli" crlf-64.txt -)"
row "instructions per input byte, 64 MiB random bytes" "<= 5" \
    "$(instructions_per_byte random-64.txt "$cli" random-64.txt -)"
# For information: what the summary and --check do on the way, both threads counted.
row "same, CRLF text, with --summary" "(info)" \
    "$(instructions_per_byte crlf-64.txt "$cli" --summary crlf-64.txt -)"
row "same, CRLF text, --check" "(info)" \
    "$(instructions_per_byte crlf-64.txt "$cli" --check crlf-64.txt)"
# For information: the engine alone with the SSE2 baseline, which CPUs without AVX2 run.
row "same, CRLF text, engine alone, SSE2 baseline" "(info)" \
    "$(instructions_per_byte crlf-64.txt "$with" baseline crlf-64.txt)"
row "same, random bytes, engine alone, SSE2 baseline" "(info)" \
    "$(instructions_per_byte random-64.txt "$with" baseline random-64.txt)"
row "peak RSS, 1 GiB CRLF text to a file" "<= 8 MiB" "$(peak_rss_mib crlf.txt) MiB"
row "same, with --summary" "<= 8 MiB" "$(peak_rss_mib --summary crlf.txt) MiB"
paired_row "file output vs cat -v IN > OUT; sync OUT, fresh output" "<= 1.0x" \
    "$cli crlf.txt out.txt" "sh -c 'cat -v crlf.txt > out.txt; sync out.txt'" --prepare 'rm -f out.txt'
