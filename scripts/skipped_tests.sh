#!/usr/bin/env bash
# After ctest: prints each test that was skipped, whole or in part, with the reason it gave, from
# the build folder's log of the last run (ctest itself shows a skipped test's output nowhere).
# The test scripts give theirs as a line "SKIP: REASON"; GoogleTest's GTEST_SKIP() as "FILE:LINE:
# Skipped", the reason on the lines after, and "[  SKIPPED ] TEST".
#   skipped_tests.sh BUILD_DIR
set -euo pipefail
log="$1/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 0
awk '
  /^[0-9]+\/[0-9]+ Testing: / { test = $3; next }
  /^SKIP: / { sub(/^SKIP: /, ""); printf "skipped: %s: %s\n", test, $0; next }
  /: Skipped$/ { reason = ""; reading = 1; next }
  reading && /^\[  SKIPPED \] / {
    printf "skipped: %s %s: %s\n", test, $4, reason; reading = 0; next
  }
  reading { reason = reason (reason == "" ? "" : " ") $0 }
' "$log"
