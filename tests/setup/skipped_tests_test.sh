#!/usr/bin/env bash
# scripts/skipped_tests.sh over a ctest log of a few tests: a script's "SKIP:" lines (whole or one
# case) and GoogleTest's skip with its reason over two lines are named, each once (not again
# from GoogleTest's summary); tests that only mention skipping are not; a build folder without
# a log prints nothing.
#   skipped_tests_test.sh
set -euo pipefail
script="$(cd "$(dirname "$0")/../.." && pwd)/scripts/skipped_tests.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/build/Testing/Temporary"
cat >"$work/build/Testing/Temporary/LastTest.log" <<'LOG'
Start testing: Dec 31 14:15 UTC
----------------------------------------------------------
3/4 Testing: x11-pictures
3/4 Test: x11-pictures
Output:
----------------------------------------------------------
SKIP: kitty is not installed: its case is not run
keltra terminal pictures test passed
<end of output>
Test Passed.
----------------------------------------------------------

1/4 Testing: unit-tests
1/4 Test: unit-tests
Output:
----------------------------------------------------------
[ RUN      ] Review.SkippedQuestions
[       OK ] Review.SkippedQuestions (1 ms)
[ RUN      ] Faults.ReadOnlyDisk
/src/tests/trust/faults_test.cc:240: Skipped
no directory here refuses
this user's writes
[  SKIPPED ] Faults.ReadOnlyDisk (0 ms)
[  PASSED  ] 1 test.
[  SKIPPED ] 1 test, listed below:
[  SKIPPED ] Faults.ReadOnlyDisk
<end of output>
Test Passed.
----------------------------------------------------------

4/4 Testing: fuzz-libfuzzer
4/4 Test: fuzz-libfuzzer
Output:
----------------------------------------------------------
SKIP: no clang++ (the random-input driver fuzzes the readers instead)
<end of output>
Test Skipped.
----------------------------------------------------------

2/4 Testing: guide
2/4 Test: guide
Output:
----------------------------------------------------------
the guide says: SKIP: not a skip
<end of output>
Test Passed.
LOG
want="skipped: x11-pictures: kitty is not installed: its case is not run
skipped: unit-tests Faults.ReadOnlyDisk: no directory here refuses this user's writes
skipped: fuzz-libfuzzer: no clang++ (the random-input driver fuzzes the readers instead)"
got="$(bash "$script" "$work/build")"
[ "$got" = "$want" ] || fail "skipped_tests.sh printed:
$got
instead of:
$want"
mkdir "$work/empty"
[ -z "$(bash "$script" "$work/empty")" ] || fail "a build folder without a log named skipped tests"
echo "skipped tests: ok"
