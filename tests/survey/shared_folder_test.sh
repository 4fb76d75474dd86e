#!/usr/bin/env bash
# keltra-survey in a survey folder someone else made: a link planted in it never leads a write
# outside it.
set -uo pipefail
bin=$(cd "${1:?usage: shared_folder_test.sh BUILD/bin}" && pwd)
tool="$bin/keltra-survey"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$bin/survey-fixture" "$work/northval" || { echo "FAIL: no fixture"; exit 1; }

# Links to files outside the survey: as a model of a sounding, as the page and the CSV named in
# it, and a directory of it that leads outside. Each write replaces the link or is refused; no
# outside file changes.
mkdir home
for name in profile page table picture; do echo "outside $name" >"home/$name"; done
ln -s ../home/profile northval/NORT1.LYR
ln -s ../home/page northval/report.html
ln -s ../home/table northval/table.json
ln -s ../home/picture northval/section.svg
ln -s ../home northval/out
"$tool" interpret northval -j 2 --json northval/table.json >/dev/null 2>err
"$tool" report northval -o northval/report.html 2>>err
"$tool" section northval -o northval/section.svg 2>>err
"$tool" report northval -o northval/out/page.html 2>out-err
grep -qx 'keltra-survey: cannot write northval/out/page.html: .*leads out of it through a link' out-err ||
  fail "a page through a linked directory: $(cat out-err)"
for name in profile page table picture; do
  [ "$(cat "home/$name")" = "outside $name" ] || fail "home/$name was written through a link"
done
[ "$(ls home)" = "$(printf 'page\npicture\nprofile\ntable')" ] || fail "files appeared outside: $(ls home)"
for file in NORT1.LYR report.html table.json section.svg; do
  [ -f "northval/$file" ] && [ ! -L "northval/$file" ] || fail "northval/$file is not a file written over the link"
done
grep -q 'NORTH' northval/NORT1.LYR || fail "NORT1.LYR holds no model: $(head -2 northval/NORT1.LYR)"
grep -q '"file": "NORT1.FLD"' northval/table.json || fail "table.json holds no results"
# A link the user made outside the survey is still followed: the file it names is written (with
# --force, as that file is no table yet).
ln -s home/table mine.csv
"$tool" interpret northval --dry-run --csv mine.csv --force >/dev/null 2>&1
[ -L mine.csv ] && grep -q '^file,title' home/table || fail "a link outside the survey was not followed"

if [ "$failures" -gt 0 ]; then echo "$failures failures"; exit 1; fi
echo "all passed"
