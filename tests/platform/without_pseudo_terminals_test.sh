#!/bin/sh
# The platform tests as in a bare container: in a mount namespace whose
# /dev/pts is an empty file system, no pseudo-terminal opens. Every test that
# needs one is skipped with the one reason, and every other test runs and
# passes; with DIGIPAT_REQUIRE_PTY=1 such a test fails instead. Exits 77 (the
# test is skipped) where no such namespace can be made.
#
#   without_pseudo_terminals_test.sh PLATFORM_TESTS
set -u

tests=$1
reason='no pseudo-terminals: /dev/pts is not mounted'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Runs its arguments with an empty /dev/pts.
bare() {
  unshare --mount --map-root-user sh -c 'mount -t tmpfs none /dev/pts && exec "$@"' sh "$@"
}

if ! bare true 2>/dev/null; then
  echo "no mount namespace can be made here: not tested"
  exit 77
fi
status=0
(
  unset DIGIPAT_REQUIRE_PTY
  bare "$tests" --gtest_brief=1
) >"$work/skipped.log" 2>&1 || status=$?
if [ "$status" -ne 0 ] || grep -q '^\[  FAILED  \]' "$work/skipped.log"; then
  echo "without pseudo-terminals, tests failed (status $status):" >&2
  cat "$work/skipped.log" >&2
  exit 1
fi
skips=$(grep -c "^$reason\$" "$work/skipped.log")
passed=$(sed -n 's/^\[  PASSED  \] \([0-9]*\) tests\{0,1\}\.$/\1/p' "$work/skipped.log")
if [ "$skips" -eq 0 ] || [ "${passed:-0}" -eq 0 ]; then
  echo "expected skips for '$reason' and passing tests; got $skips skips, ${passed:-0} passed" >&2
  cat "$work/skipped.log" >&2
  exit 1
fi
echo "$skips tests skipped for '$reason', ${passed} passed"

# Required: the same tests fail, with the same reason.
status=0
DIGIPAT_REQUIRE_PTY=1 bare "$tests" --gtest_brief=1 --gtest_filter='TerminalEndToEnd.*' \
  >"$work/required.log" 2>&1 || status=$?
if [ "$status" -eq 0 ] || ! grep -q "$reason" "$work/required.log"; then
  echo "with DIGIPAT_REQUIRE_PTY=1 the tests did not fail for '$reason':" >&2
  cat "$work/required.log" >&2
  exit 1
fi
echo "with DIGIPAT_REQUIRE_PTY=1 they fail"
