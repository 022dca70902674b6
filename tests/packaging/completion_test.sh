#!/usr/bin/env bash
# The bash completion of kestrand-cli offers its options, nothing for a marker, and file names,
# also after --.
set -uo pipefail
script=$1
library=/usr/share/bash-completion/bash_completion
[ -f "$library" ] || { echo "SKIP: bash-completion is missing"; exit 77; }
source "$library"
source "$script"
# Only readline's display of the answer needs a completion in progress.
compopt() { :; }

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cd "$folder"
touch -- notes.txt -dash.txt
mkdir nested

# Completes the last of the words as bash would after Tab; prints the answers sorted.
complete_words() {
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    _kestrand_cli kestrand-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' '
}

failed=0
expect() {
    local expected=$1
    shift
    local actual
    actual=$(complete_words "$@")
    if [ "$actual" != "$expected" ]; then
        echo "FAIL: '$*' completes to '$actual', expected '$expected'"
        failed=1
    fi
}
options="--after= --allow= --before= --check --color --color= --help --max-findings= --summary"
options+=" --summary= --unicode --version -a -b"
expect "$options" kestrand-cli -
expect "json text" kestrand-cli --summary=
expect "TAB" kestrand-cli --allow=T
expect "9,SI 9,SO 9,SOH 9,STX 9,SUB 9,SYN" kestrand-cli --allow=9,S
expect "" kestrand-cli --max-findings=
expect "always auto" kestrand-cli --color=a
expect "--before=" kestrand-cli --b
expect "" kestrand-cli -b ""
expect "" kestrand-cli --after ""
expect "nested notes.txt" kestrand-cli n
expect "nested notes.txt" kestrand-cli notes.txt n
expect "-dash.txt" kestrand-cli -- -
expect "$options" kestrand-cli -b -- -
[ "$failed" = 0 ] && echo "PASS: options, markers and file names complete as expected"
exit "$failed"
