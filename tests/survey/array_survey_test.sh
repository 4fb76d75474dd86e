#!/usr/bin/env bash
# keltra-survey over a survey of several arrays as a user runs it: FLD and table soundings side by
# side (Wenner, Schlumberger with two MN/2 segments and errors, dipole-dipole in the unified
# format, pole-dipole by positions, a bad table) through interpret by each method, section and
# report. The section's picture and the report's screenshot (headless chromium, where it is) are
# left in OUT_DIR to be looked at.
# Usage: array_survey_test.sh BIN_DIR OUT_DIR
set -uo pipefail
bin="$(cd "${1:?usage: array_survey_test.sh BIN_DIR OUT_DIR}" && pwd)"
out="${2:?usage: array_survey_test.sh BIN_DIR OUT_DIR}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out" && out="$(cd "$out" && pwd)"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
expect_status() {  # WANTED GOT WHAT
  [ "$2" -eq "$1" ] || fail "$3: exit status $2, expected $1"
}
# row FILE CSV: the CSV's row of a file.
row() { grep "^$1," "$2" | tr -d '\r'; }

cd "$work"
"$bin/survey-fixture" --arrays ARRAYS || { echo "FAIL: no fixture"; exit 1; }
tool="$bin/keltra-survey"

# Smooth: the Wenner soundings, FLD and table alike; the others refused with the reason.
"$tool" interpret ARRAYS --dry-run --csv smooth.csv >table 2>err
expect_status 1 $? "interpret smooth"
row ARRA3.CSV smooth.csv | grep -q '^ARRA3.CSV,Arrays 3,19,19,1,.*,ok,,smooth,wenner,,' ||
  fail "the Wenner table's smooth row: $(row ARRA3.CSV smooth.csv)"
row ARRA2.CSV smooth.csv | grep -q "failed,the smooth method is KELTRA's Wenner filter and cannot take a schlumberger sounding: interpret it with --method blocky or --method occam,smooth,schlumberger," ||
  fail "the Schlumberger sounding's smooth row: $(row ARRA2.CSV smooth.csv)"
grep -q 'ARRA6.CSV  *-.*failed  reading: ARRA6.CSV, line 3, column 3 (rhoa): "9O.1" is not a number' table ||
  fail "the bad table's row: $(grep ARRA6 table)"
grep -q 'not taken' err && fail "a file not taken: $(cat err)"

# Blocky: every array, each reading with its electrodes; the LYR files of all but the bad one.
"$tool" interpret ARRAYS --method blocky --json blocky.json --csv blocky.csv >table 2>err
expect_status 1 $? "interpret blocky"
grep -q '6 soundings: 5 ok, 0 check, 1 failed$' err || fail "blocky summary: $(cat err)"
for array in ARRA1.FLD:wenner ARRA2.CSV:schlumberger ARRA3.CSV:wenner ARRA4.OHM:dipole-dipole \
             ARRA5.TXT:pole-dipole; do
  file="${array%%:*}"
  row "$file" blocky.csv | grep -q ",ok,,blocky,${array#*:}," ||
    fail "blocky row of $file: $(row "$file" blocky.csv)"
  [ -f "ARRAYS/${file%%.*}.LYR" ] || fail "no LYR file of $file"
done
[ -e ARRAYS/ARRA6.LYR ] && fail "a LYR file of the bad table"
# Chi-squared where the file gives errors (ARRA2's 2 %), and a residual for each of its 15 readings.
chi2="$(row ARRA2.CSV blocky.csv | awk -F, '{print $12}')"
[ -n "$chi2" ] && awk -v c="$chi2" 'BEGIN { exit !(c < 0.01) }' || fail "ARRA2's chi2: '$chi2'"
[ "$(row ARRA2.CSV blocky.csv | awk -F, '{print $13}' | wc -w)" -eq 15 ] ||
  fail "ARRA2's residuals: $(row ARRA2.CSV blocky.csv)"
[ -z "$(row ARRA4.OHM blocky.csv | awk -F, '{print $12}')" ] || fail "chi2 without errors"

# Occam: every array too.
"$tool" interpret ARRAYS --method occam --dry-run --csv occam.csv >/dev/null 2>err
expect_status 1 $? "interpret occam"
grep -q '6 soundings: 5 ok, 0 check, 1 failed' err || fail "occam summary: $(cat err)"

# The section of the blocky models, at their distances.
"$tool" section ARRAYS -o section.png --positions ARRAYS/arrays.csv --json blocky.json 2>err
expect_status 0 $? "section"
[ -s section.png ] && cp section.png "$out/" || fail "no section picture: $(cat err)"
[ -s err ] && fail "section said: $(cat err)"
"$tool" section ARRAYS -o section.svg --positions ARRAYS/arrays.csv 2>/dev/null
expect_status 0 $? "section svg"
grep -q '9O.1' section.svg || fail "the section does not say why sounding 6 failed"

# The report: each MN/2 its own curve, the pseudosection's axis naming the spacings.
SOURCE_DATE_EPOCH=1798675200 "$tool" report ARRAYS -o report.html --json blocky.json \
  --positions ARRAYS/arrays.csv 2>err
expect_status 1 $? "report (ARRA6 fails)"
for text in 'MN/2 = 0.5 m' 'MN/2 = 2.5 m' 'AB/2, and depth of the model (m)' \
            'Spacing a, AB/2, dipole distance, A to MN (m)' 'a = 2 m' '9O.1'; do
  grep -qF "$text" report.html || fail "the report has no \"$text\""
done
if command -v chromium >/dev/null 2>&1; then
  sandbox=()
  [ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
  timeout 120 chromium --headless --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$(mktemp -d -p "$work")" \
    "${sandbox[@]}" --window-size=1000,4200 --screenshot="$out/report.png" \
    "file://$work/report.html" >/dev/null 2>&1 || fail "chromium could not show the report"
  [ -s "$out/report.png" ] || fail "no screenshot of the report"
else
  echo "note: chromium is not installed; the report was not shown in a browser"
fi

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
echo "PASS"
