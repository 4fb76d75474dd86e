#!/usr/bin/env bash
# keltra-survey in a survey folder someone else made: a link planted in it never leads a write
# outside it, and a file written again keeps its mode.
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

# A model and a page made private stay private when they are written again.
chmod 600 northval/NORT2.LYR northval/report.html
"$tool" interpret northval -j 2 >/dev/null 2>&1
"$tool" report northval -o northval/report.html 2>/dev/null
for file in NORT2.LYR report.html; do
  [ "$(stat -c %a "northval/$file")" = 600 ] || fail "$file came back $(stat -c %a "northval/$file")"
done

# Pages of panels a longer report left beside this one are removed, its own only.
page_head='<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n<meta name="keltra-survey-page" content="panels">\n<meta name="generator" content="keltra-survey">\n'
printf "$page_head" >pages-2.html
printf "$page_head" >pages-3.html
echo "a page of the user's" >pages-5.html
printf "$page_head" >pages-6.html
"$tool" report northval -o pages.html 2>/dev/null
[ -e pages-2.html ] || [ -e pages-3.html ] && fail "an earlier report's pages of panels were left"
[ -e pages-5.html ] && [ -e pages-6.html ] || fail "a page not of the earlier report's run was removed"

if [ "$failures" -gt 0 ]; then echo "$failures failures"; exit 1; fi
echo "all passed"
