# shellcheck shell=bash
# The steps of a test run, and the one ending that turns their results into the exit status.
# Sourced by scripts/test.sh, under `set -euo pipefail`.

step_results=()
steps_failed=0

# Runs "$@" as the step named $1 and records whether it passed. The step runs in a subshell of
# its own with errexit in force: a command failing midway fails the step, which it would not if
# the step were run as the condition of an `if` or a `||` (bash then ignores errexit throughout).
# A failed step does not stop the run; later steps still run and report. Call it as a plain
# command, never as a condition, for the same reason.
run_step() {
    local name=$1 status
    shift
    echo "== $name" >&2
    set +e
    (
        set -e
        "$@"
    )
    status=$?
    set -e
    if [ "$status" -eq 0 ]; then
        step_results+=("passed: $name")
    else
        step_results+=("FAILED (status $status): $name")
        steps_failed=$((steps_failed + 1))
    fi
}

# Lists each step's result and exits: 0 exactly when at least one step ran and every step passed.
finish_steps() {
    if [ ${#step_results[@]} -eq 0 ]; then
        echo "No step ran." >&2
        exit 1
    fi
    printf '%s\n' "${step_results[@]}" >&2
    if [ "$steps_failed" -ne 0 ]; then
        echo "$steps_failed of ${#step_results[@]} steps failed." >&2
        exit 1
    fi
    echo "Every step passed." >&2
    exit 0
}
