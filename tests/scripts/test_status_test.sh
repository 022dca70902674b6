#!/usr/bin/env bash
# The test command's exit status: scripts/test.sh run for real, with stand-ins for the tools it
# drives (cmake, ctest, dpkg-query) on PATH, and the steps it is made of run through
# scripts/steps.sh directly. Usage: test_status_test.sh SOURCE_FOLDER
set -euo pipefail
source_folder=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Stand-ins: every package counts as installed; cmake and ctest log their arguments and exit
# with the status that the environment names for them (0 unless told).
mkdir "$scratch/bin"
cat >"$scratch/bin/dpkg-query" <<'STUB'
#!/bin/sh
printf 'install ok installed'
STUB
for tool in cmake ctest; do
    cat >"$scratch/bin/$tool" <<STUB
#!/bin/sh
echo "$tool \$*" >>"$scratch/calls"
case "\$*" in
\${FAIL_${tool^^}:-no such call}) exit 1 ;;
esac
exit 0
STUB
done
chmod +x "$scratch/bin"/*

# Runs scripts/test.sh with the arguments given; prints its status.
run_test_script() {
    : >"$scratch/calls"
    local status=0
    PATH="$scratch/bin:$PATH" "$source_folder/scripts/test.sh" "$@" >"$scratch/out" 2>&1 ||
        status=$?
    echo "$status"
}

# The plain run, as a new user starts it: 0 when its step passes, non-zero when it fails,
# also when the command that fails is not the step's last.
status=$(run_test_script)
[ "$status" -eq 0 ] || fail "a passing plain run exits $status: $(cat "$scratch/out")"
grep -qx 'ctest --preset tests -j [0-9]*' "$scratch/calls" || fail "the plain run ran no tests"
grep -qx 'Every step passed\.' "$scratch/out" || fail "the plain run does not say how it went"
for failing in 'ctest: --preset tests*' 'cmake: --preset tests' 'cmake: --build --preset tests'; do
    status=$(FAIL_CTEST="${failing#ctest: }" FAIL_CMAKE="${failing#cmake: }" run_test_script)
    [ "$status" -ne 0 ] || fail "the plain run exits 0 after a failing '$failing'"
    grep -q '^FAILED (status 1): tests$' "$scratch/out" ||
        fail "the plain run does not name the failed step after '$failing'"
done
status=$(run_test_script --no-such-option)
[ "$status" -eq 2 ] || fail "an unknown option exits $status, not 2"

# The steps' ending itself: a failed step does not stop the next, and the run fails; no step at
# all is no success; a condition that ends the script's last lines does not decide its status.
run_steps() {
    local status=0
    bash -c "set -euo pipefail; source '$source_folder/scripts/steps.sh'; $1" >"$scratch/out" \
        2>&1 || status=$?
    echo "$status"
}
status=$(run_steps "run_step first false; run_step second touch '$scratch/second'; finish_steps")
[ "$status" -ne 0 ] || fail "a failed first step leaves the run passing"
[ -e "$scratch/second" ] || fail "a failed step stops the steps after it"
grep -q '^1 of 2 steps failed\.$' "$scratch/out" || fail "the failed step is not counted"
status=$(run_steps "finish_steps")
[ "$status" -ne 0 ] || fail "a run without steps exits 0"
status=$(run_steps "run_step only true; false && run_step never true; finish_steps")
[ "$status" -eq 0 ] || fail "a trailing false condition makes a passing run exit $status"

[ "$failures" -eq 0 ]
