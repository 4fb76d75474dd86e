#!/usr/bin/env bash
# keltra-survey's HTML report in a real browser: Debian's chromium, headless, opens the report of
# the test survey (with a failing sounding among them) and must log nothing to its console (the
# page's content security policy makes any external load a console error); every picture must
# be laid out at a size that keeps its proportions; printed to PDF it must be A4 pages with the
# figures and the table first and then two sounding panels a page, none cut. The screenshot and the pages as
# PNG are left in OUT_DIR to be looked at.
# Skipped (status 77) where chromium or poppler-utils is missing.
# Usage: report_browser_test.sh BIN_DIR OUT_DIR
set -uo pipefail
bin="$(cd "${1:?usage: report_browser_test.sh BIN_DIR OUT_DIR}" && pwd)"
out="${2:?usage: report_browser_test.sh BIN_DIR OUT_DIR}"

skip() {
  echo "SKIP: $*"
  exit 77
}
command -v chromium >/dev/null 2>&1 ||
  skip "chromium is not installed (Debian: chromium, in scripts/packages.sh's test list)"
for tool in pdfinfo pdftotext pdftoppm; do
  command -v "$tool" >/dev/null 2>&1 ||
    skip "$tool is not installed (Debian: poppler-utils, in scripts/packages.sh's test list)"
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out" && out="$(cd "$out" && pwd)"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# browser ARGUMENT...: chromium headless with a profile of its own and nothing it would fetch.
browser() {
  local sandbox=()
  [ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
  timeout 120 chromium --headless --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --user-data-dir="$(mktemp -d -p "$work")" "${sandbox[@]}" "$@"
}

cd "$work"
"$bin/survey-fixture" northval || { echo "FAIL: no fixture"; exit 1; }
"$bin/keltra-survey" interpret northval >/dev/null 2>&1
printf '1,0\n2,40\n3,80\n10,150\n12B,190\n' >positions.csv
SOURCE_DATE_EPOCH=1798675200 "$bin/keltra-survey" report northval -o report.html \
  --positions positions.csv --title "North Valley, line A" 2>report.err
status=$?
[ "$status" -eq 1 ] || fail "report: exit status $status, expected 1 (two soundings fail)"
[ -s report.html ] || { echo "FAIL: no report written: $(cat report.err)"; exit 1; }
soundings=(1 2 3 4 5 10 12B)
plotted=6  # NORT4.FLD cannot be read: its panel has no plot

# 1. The console stays silent. That the check sees a console error at all is shown first on a
# page that loads an external image.
printf '%s\n' '<!DOCTYPE html><html><head><meta http-equiv="Content-Security-Policy"' \
  "content=\"default-src 'none'\"></head><body><img src=\"http://example.invalid/a.png\"></body></html>" \
  >outside.html
browser --enable-logging=stderr --v=0 --screenshot="$work/outside.png" "file://$work/outside.html" \
  >/dev/null 2>outside.log
grep -q 'CONSOLE' outside.log || fail "chromium logged no console error for a blocked load: the check is blind"
browser --enable-logging=stderr --v=0 --window-size=1000,2600 --screenshot="$out/report.png" \
  "file://$work/report.html" >/dev/null 2>console.log
grep 'CONSOLE' console.log && fail "the report logged to the console"
[ "$(head -c 8 "$out/report.png" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] ||
  fail "no screenshot"

# 2. Every picture has its size. A copy of the page, without the policy that forbids scripts,
# gets a script that writes each outermost SVG's laid-out size and its viewBox into the page.
sed "/Content-Security-Policy/d" report.html |
  sed 's|</body>|<pre id="sizes"></pre><script>const sizes = document.getElementById("sizes"); for (const s of document.querySelectorAll("svg")) { if (s.parentElement.closest("svg")) continue; const r = s.getBoundingClientRect(), v = s.viewBox.baseVal; sizes.textContent += r.width.toFixed(1) + " " + r.height.toFixed(1) + " " + (v ? v.width + " " + v.height : "none") + "\\n"; }</script></body>|' \
    >measured.html
browser --window-size=1000,2600 --dump-dom "file://$work/measured.html" 2>/dev/null >dom.html
sed -n '/<pre id="sizes">/,/<\/pre>/p' dom.html | sed 's/<[^>]*>//g' | grep '^[0-9]' >sizes.txt
[ "$(wc -l <sizes.txt)" -eq $((plotted + 2)) ] ||
  fail "$(wc -l <sizes.txt) pictures laid out, expected $((plotted + 2)) (section, pseudosection, $plotted plots)"
while read -r width height box_width box_height; do
  [ "$box_width" = none ] && { fail "a picture without a viewBox"; continue; }
  awk -v w="$width" -v h="$height" -v bw="$box_width" -v bh="$box_height" 'BEGIN {
        exit !(w >= 300 && h >= 100 && w <= 1000 && (w / h) / (bw / bh) > 0.98 && (w / h) / (bw / bh) < 1.02) }' ||
    fail "a picture of ${box_width}x${box_height} is laid out at ${width}x${height}"
done <sizes.txt

# 2b. Printed, no plot runs past its half page, however long its panel's message: the print
# rules laid out on the screen at the page's width (186 mm, 703 px), the first panel's message
# made long, every plot must end inside its panel.
long=$(printf 'a reason that goes on and on, %.0s' {1..40})
sed -e "/Content-Security-Policy/d" -e 's/@media print {/@media all {/' report.html |
  sed "0,/<p><span class=\"status\">/s||<p>$long<span class=\"status\">|" |
  sed 's|</body>|<pre id="panels"></pre><script>const out = document.getElementById("panels"); for (const p of document.querySelectorAll(".panel")) { const s = p.querySelector(".body > svg"); if (!s) continue; out.textContent += (p.getBoundingClientRect().bottom - s.getBoundingClientRect().bottom).toFixed(1) + " " + s.getBoundingClientRect().height.toFixed(1) + "\\n"; }</script></body>|' \
    >printed.html
grep -q "$long" printed.html || fail "no long message put into the first panel"
browser --window-size=703,2600 --dump-dom "file://$work/printed.html" 2>/dev/null >printed-dom.html
sed -n '/<pre id="panels">/,/<\/pre>/p' printed-dom.html | sed 's/<[^>]*>//g' | grep -E '^-?[0-9]' >panels.txt
[ "$(wc -l <panels.txt)" -eq "$plotted" ] ||
  fail "$(wc -l <panels.txt) printed panels with a plot, expected $plotted"
while read -r below height; do
  awk -v b="$below" -v h="$height" 'BEGIN { exit !(b >= 0 && h >= 150) }' ||
    fail "a printed plot ends $below px under its panel's foot (negative: cut), $height px high"
done <panels.txt

# 3. Printed: A4 pages; the figures on the first, the panels two a page and none cut.
browser --no-pdf-header-footer --print-to-pdf="$work/report.pdf" "file://$work/report.html" \
  >/dev/null 2>&1
pages=$(pdfinfo report.pdf 2>/dev/null | awk '/^Pages:/ { print $2 }')
[ -n "$pages" ] || { echo "FAIL: no PDF printed"; exit 1; }
size=$(pdfinfo report.pdf | grep '^Page size')
[[ "$size" =~ ^Page\ size:\ *59[45]\.[0-9]*\ x\ 841\.[0-9]*\ pts\ \(A4\) ]] || fail "not A4: $size"
# Each page's text, read once (grep -q on a pipe would end pdftotext early, which pipefail
# would count as a failure).
for ((p = 1; p <= pages; p++)); do
  pdftotext -layout -f "$p" -l "$p" report.pdf "page-$p.txt" 2>/dev/null || : >"page-$p.txt"
done
grep -q 'Resistivity section' page-1.txt || fail "page 1 has no section"
# The pseudosection under the section, or on the next page when it does not fit: whole, its
# heading and its caption on one page.
pseudo=""
for p in 1 2; do
  grep -q 'Measured pseudosection' "page-$p.txt" && { pseudo=$p; break; }
done
if [ -z "$pseudo" ]; then
  fail "no pseudosection on page 1 or 2"
else
  grep -q 'Apparent resistivity as measured' "page-$pseudo.txt" ||
    fail "the pseudosection is cut: its caption is not on page $pseudo with its heading"
fi
first=""
for ((p = 1; p <= pages; p++)); do
  grep -q '^ *Sounding 1: ' "page-$p.txt" && { first=$p; break; }
done
[ -n "$first" ] || { echo "FAIL: no page holds the first panel"; exit 1; }
expected=$((first + (${#soundings[@]} + 1) / 2 - 1))
[ "$pages" -eq "$expected" ] || fail "$pages pages, expected $expected (panels from page $first)"
for ((k = 0; k < ${#soundings[@]}; k++)); do
  page=$((first + k / 2))
  grep -q "^ *Sounding ${soundings[k]}: " "page-$page.txt" ||
    fail "panel of sounding ${soundings[k]} is not on page $page"
done
# The table of the soundings starts on a page of its own: no figure above it.
table=""
for ((p = 1; p <= pages; p++)); do
  grep -q '^ *Soundings *$' "page-$p.txt" && { table=$p; break; }
done
if [ -z "$table" ]; then
  fail "no page holds the table of the soundings"
elif grep -q -e 'Measured pseudosection' -e 'Apparent resistivity as measured' "page-$table.txt"; then
  fail "the table does not start on its own page (page $table)"
fi
# A plot that a page break cut would leave its axis title on the next page.
for ((page = first; page <= pages; page++)); do
  headings=$(grep -c '^ *Sounding [0-9A-Z]*: ' "page-$page.txt")
  axes=$(grep -c 'Spacing a, and depth of the model' "page-$page.txt")
  blank=$(grep -c 'No points to plot' "page-$page.txt")
  [ "$axes" -eq $((headings - blank)) ] ||
    fail "page $page: $headings panels but $axes plots whole"
done
pdftoppm -r 60 -png report.pdf "$out/page"

if [ "$failures" -ne 0 ]; then
  echo "$failures failures; the screenshot and pages are in $out"
  exit 1
fi
echo "report in chromium: no console error, $((plotted + 2)) pictures sized, $pages A4 pages; pictures in $out"
