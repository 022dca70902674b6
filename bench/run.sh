#!/usr/bin/env bash
# Measures kestrand-cli against `cat -v` on this machine and prints the table of targets.
# Builds Release, generates the inputs in a temporary folder (about 650 MiB), times the two
# commands of each pair alternately with hyperfine (medians of the wall and system times and of
# the per-pair ratios), counts instructions with callgrind and peak memory with /usr/bin/time.
# Takes a few minutes; RUNS sets the number of pairs (default 11; five times as many for the
# small input).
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
window=$PWD/build-bench/bin/window_conversion

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$make_input" crlf 256 crlf.txt
"$make_input" lf 256 lf.txt
"$make_input" random 64 random.txt
"$make_input" crlf 64 crlf-64.txt
head -c 2048 crlf-64.txt >small.txt

# Runs two commands alternately, a pair at a time, so both meet the same load, and sets
# `figures` to the medians of the first's wall times, of the second's, of the per-pair ratios,
# then the same three of their system times (the first two pairs warm up and are dropped). Which
# command goes first changes every pair: the first of a hyperfine run is about a tenth slower on
# a command of a few milliseconds. Extra arguments go to hyperfine (--prepare). `pairs`
# overrides the number of pairs.
measure_pair() {
    local a=$1 b=$2 count=${pairs:-$runs}
    shift 2
    : >pairs.txt
    for ((pair = 0; pair < count + 2; pair++)); do
        if ((pair % 2 == 0)); then
            hyperfine --style none -N --runs 1 --export-csv pair.csv "$@" "$a" "$b" >/dev/null
        else
            hyperfine --style none -N --runs 1 --export-csv pair.csv "$@" "$b" "$a" >/dev/null
        fi
        # hyperfine's columns: command, mean, stddev, median, user, system, min, max.
        ((pair < 2)) || awk -F, -v swapped=$((pair % 2)) '
            NR == 2 { wall[1] = $2; sys[1] = $6 } NR == 3 { wall[2] = $2; sys[2] = $6 }
            END {
                a = swapped ? 2 : 1; b = 3 - a
                print wall[a], wall[b], wall[a] / wall[b], sys[a], sys[b],
                    (sys[b] > 0 ? sys[a] / sys[b] : 0)
            }
        ' pair.csv >>pairs.txt
    done
    figures=()
    for column in 1 2 3 4 5 6; do
        figures+=("$(sort -g -k"$column","$column" pairs.txt |
            awk -v c="$column" '{ v[NR] = $c } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }')")
    done
}
row() { printf '| %-62s | %-9s | %s |\n' "$1" "$2" "$3"; }
# A ratio and the two times it compares, in milliseconds.
ratio_text() {
    awk -v r="$1" -v a="$2" -v b="$3" 'BEGIN {
        format = b < 0.1 ? "%.2fx (%.1f ms vs %.1f ms)" : "%.2fx (%.0f ms vs %.0f ms)"
        printf format, r, a * 1000, b * 1000
    }'
}
# Rows for the pair just measured: its wall times, with its system times beside them, or its
# system times alone.
wall_row() { row "$1" "$2" "$(ratio_text "${figures[2]}" "${figures[0]}" "${figures[1]}")"; }
wall_and_system_row() {
    local system
    system=$(awk -v a="${figures[3]}" -v b="${figures[4]}" \
        'BEGIN { printf "system %.0f ms vs %.0f ms", a * 1000, b * 1000 }')
    row "$1" "$2" "$(ratio_text "${figures[2]}" "${figures[0]}" "${figures[1]}"); $system"
}
system_row() { row "$1" "$2" "$(ratio_text "${figures[5]}" "${figures[3]}" "${figures[4]}")"; }
paired_row() {
    local label=$1 target=$2
    shift 2
    measure_pair "$@"
    wall_row "$label" "$target"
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
# Plain cat is the page cache's own speed: how close the transcription, which overlaps the
# reading, comes to it, and what the kernel's copies cost each (they depend on where the
# buffers start).
measure_pair "$cli crlf.txt -" "cat crlf.txt"
wall_and_system_row "kestrand-cli IN - vs cat IN, 256 MiB CRLF text" "<= 2.0x"
system_row "same, system time" "<= 1.5x"
measure_pair "$cli crlf.txt -" "cat -v crlf.txt"
wall_and_system_row "kestrand-cli IN - vs cat -v IN, 256 MiB CRLF text" "<= 0.25x"
measure_pair "$cli lf.txt -" "cat -v lf.txt"
wall_and_system_row "same, 256 MiB LF-only text" "<= 0.5x"
measure_pair "$cli random.txt -" "cat -v random.txt"
wall_and_system_row "same, 64 MiB random bytes" "<= 0.12x"
# Through a pipe, as a filter is mostly used; both sides pay the same shell.
paired_row "text piped to cat vs cat IN piped to cat, 256 MiB CRLF text" "<= 1.0x" \
    "sh -c '$cli crlf.txt - | cat >/dev/null'" "sh -c 'cat crlf.txt | cat >/dev/null'"
paired_row "random bytes piped to cat vs cat -v IN piped to cat, 64 MiB" "<= 0.15x" \
    "sh -c '$cli random.txt - | cat >/dev/null'" "sh -c 'cat -v random.txt | cat >/dev/null'"
# A few milliseconds each, mostly starting the process: more pairs even out the noise.
pairs=$((runs * 5)) paired_row "2 KB of CRLF text, whole process, vs cat -v IN" "<= 1.1x" \
    "$cli small.txt -" "cat -v small.txt"
# The input summary beside a plain run, and --check, which summarises without converting and
# writes no output (and exits with 1 on its findings, which hyperfine is told to accept).
# The window's conversion, which always summarises its input for the line under "Done.".
paired_row "the window's conversion with its summary vs without, 256 MiB CRLF text" "<= 1.05x" \
    "$window with crlf.txt /dev/null" "$window without crlf.txt /dev/null"
paired_row "same, 64 MiB random bytes" "<= 1.05x" \
    "$window with random.txt /dev/null" "$window without random.txt /dev/null"
paired_row "--summary vs a plain run, 256 MiB CRLF text" "<= 1.10x" \
    "$cli --summary crlf.txt -" "$cli crlf.txt -"
paired_row "same, 64 MiB random bytes" "<= 1.25x" "$cli --summary random.txt -" "$cli random.txt -"
paired_row "--check vs a plain run, 256 MiB CRLF text" "<= 0.5x" "$cli --check crlf.txt" \
    "$cli crlf.txt -" -i
paired_row "same, 64 MiB random bytes" "<= 0.5x" "$cli --check random.txt" "$cli random.txt -" -i
row "instructions per input byte, 64 MiB CRLF text" "<= 1.38" \
    "$(instructions_per_byte crlf-64.txt "$cli" crlf-64.txt -)"
row "instructions per input byte, 64 MiB random bytes" "<= 4.75" \
    "$(instructions_per_byte random.txt "$cli" random.txt -)"
# For information: what the summary and --check do on the way, both threads counted.
row "same, CRLF text, with --summary" "(info)" \
    "$(instructions_per_byte crlf-64.txt "$cli" --summary crlf-64.txt -)"
row "same, CRLF text, --check" "(info)" \
    "$(instructions_per_byte crlf-64.txt "$cli" --check crlf-64.txt)"
# For information: the engine alone with the SSE2 baseline, which CPUs without AVX2 run.
row "same, CRLF text, engine alone, SSE2 baseline" "(info)" \
    "$(instructions_per_byte crlf-64.txt "$with" baseline crlf-64.txt)"
row "same, random bytes, engine alone, SSE2 baseline" "(info)" \
    "$(instructions_per_byte random.txt "$with" baseline random.txt)"
row "peak RSS, 256 MiB CRLF text to a file" "<= 8 MiB" "$(peak_rss_mib crlf.txt) MiB"
row "same, with --summary" "<= 8 MiB" "$(peak_rss_mib --summary crlf.txt) MiB"
paired_row "file output vs cat -v IN > OUT; sync OUT, fresh output" "<= 1.0x" \
    "$cli crlf.txt out.txt" "sh -c 'cat -v crlf.txt > out.txt; sync out.txt'" --prepare 'rm -f out.txt'
