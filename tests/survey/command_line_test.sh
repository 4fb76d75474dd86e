#!/usr/bin/env bash
# keltra-survey as a user runs it from a shell: help and version, exit statuses, the table on
# standard output with nothing else there, no progress bar when standard error is no terminal,
# the same bytes for -j 1 and -j 8, the section's two pictures, and the line method.
set -uo pipefail
unset COLUMNS  # the table as a file gets it, whatever the shell running the test exports
bin=$(cd "${1:?usage: command_line_test.sh BUILD/bin}" && pwd)
tool="$bin/keltra-survey"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_status() {  # expected, actual, what
  [ "$1" = "$2" ] || fail "$3: exit status $2, expected $1"
}

"$bin/survey-fixture" "$work/northval" || { echo "FAIL: no fixture"; exit 1; }
cd "$work"

"$tool" --help >out 2>err; expect_status 0 $? "--help"
grep -q '^usage: keltra-survey interpret DIR' out || fail "--help shows no usage"
[ -s err ] && fail "--help wrote to standard error"
"$tool" --version >out; expect_status 0 $? "--version"
grep -qx 'keltra-survey [0-9.]*' out || fail "--version printed '$(cat out)'"
# One version for the three programs, the package's.
[ "$(sed 's/^keltra-survey //' out)" = "$("$bin/keltra" --version | sed 's/^keltra //')" ] ||
  fail "keltra-survey's version '$(cat out)' is not keltra's"

# Wrong command lines: one line saying what is wrong, then the usage; status 2.
for args in "" "draw northval" "interpret" "interpret northval --shift x" "section northval" \
            "section northval -o pic.gif" "interpret northval -j 0" "interpret missing-dir"; do
  # shellcheck disable=SC2086
  "$tool" $args >out 2>err; expect_status 2 $? "'$args'"
  head -1 err | grep -q '^keltra-survey: ' || fail "'$args': first line '$(head -1 err)'"
  sed -n 2p err | grep -q '^usage: ' || fail "'$args': no usage after the message"
  [ -s out ] && fail "'$args' wrote to standard output"
done

# Two of the survey's files are bad: status 1, their rows say why, the rest are saved.
"$tool" interpret northval -j 2 >table 2>err; expect_status 1 $? "interpret"
head -1 table | grep -q '^file  *title  *points  *layers  *passes  *rms_percent  *exact_rms_percent  *status  *message  *method$' ||
  fail "table header: $(head -1 table)"
[ "$(wc -l <table)" -eq 8 ] || fail "table has $(wc -l <table) lines"
grep -q '^NORT4.FLD .* failed  reading: the file ends inside a point  *smooth$' table || fail "NORT4's row: $(grep NORT4 table)"
grep -q $'\r' err && fail "a progress bar was drawn though standard error is no terminal"
grep -qx 'keltra-survey: 7 soundings: 4 ok, 1 check, 2 failed' err || fail "summary: $(cat err)"
for base in NORT1 NORT2 NORT3 NORT10 NORT12B; do [ -f "northval/$base.LYR" ] || fail "no $base.LYR"; done
ls -a northval | grep -q '^\.keltra-' && fail "a temporary file was left"

# A terminal of 80 columns (COLUMNS stands for it off a terminal) gets a table that fits, and is
# told where the messages are whole; a file gets every column.
COLUMNS=80 "$tool" interpret northval --dry-run >narrow 2>err
awk 'length($0) > 80 { exit 1 }' narrow || fail "the table is wider than 80 columns: $(cat narrow)"
grep -q '^NORT4.FLD .* failed  smooth$' narrow || fail "narrow NORT4's row: $(grep NORT4 narrow)"
grep -qx "keltra-survey: the table's messages are cut short or left out to fit 80 columns; --csv FILE keeps them whole" err ||
  fail "no word of the messages left out: $(cat err)"
"$tool" interpret northval --dry-run >wide 2>err
grep -q 'failed  reading: the file ends inside a point' wide || fail "a file's table lost its messages"
grep -q 'cut short' err && fail "a file's table said it was cut: $(cat err)"

# The same results for any number of workers.
"$tool" interpret northval --dry-run -j 1 --csv one.csv >one 2>/dev/null
"$tool" interpret northval --dry-run -j 8 --csv eight.csv >eight 2>/dev/null
cmp -s one eight || fail "-j 1 and -j 8 tables differ"
cmp -s one.csv eight.csv || fail "-j 1 and -j 8 CSV files differ"
head -1 one.csv | grep -q $'^file,title,points,layers,passes,rms_percent,exact_rms_percent,status,message,method,array,chi2,residuals_percent,doi_m\r$' ||
  fail "CSV header: $(head -1 one.csv)"

# A table that cannot be written is refused before any work; with no soundings it is a header.
rm -f northval/*.LYR
"$tool" interpret northval --csv missing/table.csv >out 2>err; expect_status 1 $? "--csv into no directory"
grep -qx 'keltra-survey: cannot write missing/table.csv: the directory .*/missing does not exist' err ||
  fail "--csv into no directory: $(cat err)"
ls northval | grep -q '\.LYR$' && fail "work was done before the --csv path was refused"
[ -s out ] && fail "a table was written though the --csv path was refused"
mkdir nothing
"$tool" interpret nothing --csv none.csv >out 2>err; expect_status 1 $? "interpret of no soundings"
[ "$(cat none.csv)" = $'file,title,points,layers,passes,rms_percent,exact_rms_percent,status,message,method,array,chi2,residuals_percent,doi_m\r' ] ||
  fail "the CSV of no soundings: $(cat none.csv)"
# A table written through a link goes into the file it names (an earlier table, not a foreign
# file, which is refused); into a FIFO (or /dev/stdout) as it stands: neither is replaced by a
# plain file.
printf 'file,title,points,layers\r\nOLD.FLD,old\r\n' >real.csv
ln -s real.csv link.csv
"$tool" interpret nothing --csv link.csv >/dev/null 2>&1
[ -L link.csv ] || fail "--csv through a link replaced the link"
grep -q '^file,title' real.csv && ! grep -q OLD real.csv ||
  fail "--csv through a link did not write the file it names"
echo notes >foreign.csv
"$tool" interpret nothing --csv foreign.csv >/dev/null 2>err; expect_status 2 $? "--csv over a foreign file"
grep -q '^keltra-survey: will not write --csv over foreign.csv: it is not a CSV table' err &&
  [ "$(cat foreign.csv)" = notes ] || fail "--csv over a foreign file: $(cat err)"
mkfifo pipe.csv
timeout 20 cat pipe.csv >from-pipe.csv &
"$tool" interpret nothing --csv pipe.csv >/dev/null 2>&1
wait
[ -p pipe.csv ] || fail "--csv into a FIFO replaced the FIFO"
grep -q '^file,title' from-pipe.csv || fail "--csv into a FIFO wrote nothing into it"
# Files that look like soundings but are not taken are named, each once, and counted.
mkdir odd
cp northval/NORT1.FLD odd/ODD1.FLD
cp northval/NORT1.FLD odd/ODD01.FLD
cp northval/NORT1.FLD odd/odd1.fld
cp northval/NORT1.FLD "odd/ODD 2.FLD"
mkfifo odd/ODD3.FLD
# A name that would clear the terminal it is named on, and one in another code page's bytes.
cp northval/NORT1.FLD odd/$'ODD\e[2J.FLD'
cp northval/NORT1.FLD odd/$'\xd6DE.FLD'
"$tool" interpret odd --dry-run >out 2>err; expect_status 0 $? "interpret with odd files"
grep -q $'\e' err && fail "a name's escape reached standard error: $(cat -v err)"
iconv -f UTF-8 -t UTF-8 err >/dev/null 2>&1 || fail "standard error is not UTF-8: $(cat -v err)"
grep -qx 'keltra-survey: not taken: ODD?\[2J.FLD: a name KELTRA could not have made (not an 8.3 name of the PC)' err ||
  fail "the name with an escape: $(cat -v err)"
grep -qx $'keltra-survey: not taken: \xef\xbf\xbdDE.FLD: a name KELTRA could not have made (not an 8.3 name of the PC)' err ||
  fail "the name in another code page: $(cat -v err)"
grep -qx 'keltra-survey: not taken: ODD01.FLD: the same sounding number as ODD1.FLD, which is taken' err ||
  fail "ODD01.FLD: $(cat err)"
grep -qx 'keltra-survey: not taken: odd1.fld: a twin of ODD1.FLD in another letter case, which is taken' err ||
  fail "odd1.fld: $(cat err)"
grep -qx 'keltra-survey: not taken: ODD 2.FLD: a name KELTRA could not have made (not an 8.3 name of the PC)' err ||
  fail "ODD 2.FLD: $(cat err)"
grep -qx 'keltra-survey: not taken: ODD3.FLD: a FIFO, not a file' err || fail "ODD3.FLD: $(cat err)"
[ -z "$(sort err | uniq -d)" ] || fail "a file named twice: $(sort err | uniq -d)"
grep -q ', 6 files not taken' err || fail "the summary does not count them: $(tail -1 err)"
# What the user may not read or write is said so (as root only through another user).
as_nobody=()
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
if [ "$(id -u)" -ne 0 ] || [ ${#as_nobody[@]} -gt 0 ]; then
  mkdir -p locked/AREA shut
  chmod 000 locked/AREA
  chmod 555 shut
  chmod 755 "$work" locked
  "${as_nobody[@]}" "$tool" interpret locked/AREA >out 2>err; expect_status 1 $? "an unreadable directory"
  grep -qx 'keltra-survey: cannot read locked/AREA: permission denied' err || fail "unreadable: $(cat err)"
  mkdir -p open && chmod 777 open
  "${as_nobody[@]}" "$tool" section locked/AREA -o open/x.png >out 2>err
  expect_status 1 $? "a section of an unreadable directory"
  grep -qx 'keltra-survey: cannot read locked/AREA: permission denied' err || fail "section of unreadable: $(cat err)"
  "${as_nobody[@]}" "$tool" interpret odd --dry-run --csv shut/t.csv >out 2>err
  expect_status 1 $? "--csv into a directory that refuses"
  grep -qx 'keltra-survey: cannot write shut/t.csv: permission denied' err || fail "refused: $(cat err)"
  chmod 755 locked/AREA shut
fi
"$tool" interpret northval >/dev/null 2>&1

# The section in both forms.
"$tool" section northval -o section.png 2>err; expect_status 0 $? "section png"
[ "$(head -c 8 section.png | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "section.png is no PNG"
printf '1,0\n2,40\n3,80\n10,150\n12B,190\n' >positions.csv
"$tool" section northval -o section.svg --positions positions.csv 2>err; expect_status 0 $? "section svg"
if command -v xmllint >/dev/null; then
  xmllint --noout section.svg || fail "section.svg is not well-formed XML"
elif command -v python3 >/dev/null; then
  python3 -c 'import sys, xml.dom.minidom; xml.dom.minidom.parse(sys.argv[1])' section.svg || fail "section.svg is not well-formed XML"
fi
grep -q "Distance (m)" section.svg || fail "the positioned section has no distance axis"
# Positions from a pipe, as a shell's <(...) gives them.
"$tool" section northval -o piped.svg --positions <(cat positions.csv) 2>err
expect_status 0 $? "section from pipes"
grep -q "Distance (m)" piped.svg || fail "section from pipes: $(cat err)"
"$tool" section northval -o missing/section.png >out 2>err; expect_status 1 $? "section into no directory"
[ "$(cat err)" = "keltra-survey: cannot write missing/section.png: the directory $work/missing does not exist" ] ||
  fail "section into no directory: $(cat err)"
# The contour values as MORDAX takes them: contval.dat here, or the file named.
printf '33\r\n77\r\n' >contval.dat
"$tool" section northval -o here.svg 2>err; expect_status 0 $? "section with contval.dat"
grep -q '>33</text>' here.svg || fail "contval.dat's 33 is not drawn"
grep -q '>450</text>' here.svg && fail "a preset value is drawn though contval.dat is there"
printf '50 20 300\n' >values.txt
"$tool" section northval -o named.svg --contours values.txt 2>err; expect_status 0 $? "section --contours"
grep -q 'contour values out of order: using the first 1' err || fail "values out of order: $(cat err)"
# A contour file or JSON named that is no regular file, or cannot be read, is refused for why:
# a FIFO nobody writes is never waited on, and the presets never stand in for the file named.
mkfifo fifo
mkdir folder
ln -s loop loop
head -c 1100000 /dev/zero | tr '\0' '1' >huge.txt
for named in "missing.txt:it does not exist" "fifo:it is a pipe or FIFO, not a regular file" \
             "folder:it is a directory" "loop:its links lead round in a loop" \
             "huge.txt:larger than 1 MB, no sounding, model or contour file"; do
  file=${named%%:*} why=${named#*:}
  timeout 10 "$tool" section northval -o named.svg --contours "$file" 2>err
  expect_status 2 $? "section --contours $file"
  [ "$(cat err)" = "keltra-survey: cannot read $file: $why" ] || fail "--contours $file: $(cat err)"
done
# No control character of a JSON value reaches the terminal.
printf '[{"file": "\\u001b]0;owned\\u0007\\u001b[2JX.FLD"}]' >escape.json
"$tool" report northval -o escape.html --json escape.json 2>err
grep -q $'[\e\a]' err && fail "a JSON value's control characters reached standard error: $(cat -v err)"
grep -q 'escape.json' err || fail "the JSON with escapes was not named: $(cat err)"
timeout 10 "$tool" report northval -o named.html --json fifo 2>err; expect_status 1 $? "report --json fifo"
[ "$(cat err)" = "keltra-survey: fifo: cannot read: it is a pipe or FIFO, not a regular file" ] ||
  fail "--json fifo: $(cat err)"
rm contval.dat
# One that holds no contour values (empty, random bytes, a directory): said, and the presets.
for kind in empty bytes directory; do
  case $kind in
    empty) : >contval.dat ;;
    bytes) printf '\223\007\376 12\201\304' >contval.dat ;;
    directory) mkdir contval.dat ;;
  esac
  "$tool" section northval -o presets.svg 2>err; expect_status 0 $? "section, contval.dat $kind"
  grep -q 'contval.dat holds no contour values: using the presets' err ||
    fail "contval.dat $kind: $(cat err)"
  grep -q '>450</text>' presets.svg || fail "contval.dat $kind: the presets are not drawn"
  rm -rf contval.dat
done
mkdir empty
"$tool" section empty -o none.png 2>err; expect_status 1 $? "section of no models"
grep -q 'no usable layered model' err || fail "no models: $(cat err)"
[ -e none.png ] && fail "a section of no models was written"

# The blocky method's JSON, and the section drawing its depth ranges from it.
"$tool" interpret northval --method blocky --json blocky.json >table 2>err; expect_status 1 $? "interpret blocky"
grep -q '^NORT1.FLD .* ok  .*blocky$' table || fail "blocky table: $(grep NORT1 table)"
grep -q '"bottom_max": [0-9]' blocky.json || fail "blocky.json has no depth range"
"$tool" section northval -o ranges.svg --json blocky.json 2>err; expect_status 0 $? "section --json"
grep -q 'depth-ranges' ranges.svg || fail "the section draws no depth ranges"
printf '{"file": 1}' >bad.json
"$tool" section northval -o ranges.svg --json bad.json 2>err; expect_status 1 $? "section --json of no array"
grep -q '^keltra-survey: bad.json: ' err || fail "bad JSON: $(cat err)"

# The line method over a profile with a gap, a borehole's depth held, and its section.
"$bin/survey-fixture" --profile profile || fail "no profile fixture"
printf 'sounding,what,value,uncertainty\n3,depth 2,12,fixed\n' >hole.csv
"$tool" interpret profile --method line --positions profile/profile.csv --prior hole.csv \
  --json line.json >table 2>err; expect_status 0 $? "interpret line"
grep -q '^PROF3.FLD .* ok  *line$' table || fail "line table: $(grep PROF3 table)"
grep -qx 'keltra-survey: 12 soundings on the line, 3 layers each' err || fail "line notes: $(cat err)"
grep -q '^keltra-survey: the line breaks between soundings 6 and 7' err || fail "no break: $(cat err)"
"$tool" section profile -o line.svg --positions profile/profile.csv --json line.json 2>err
expect_status 0 $? "section of a line"
for group in line-interfaces line-ranges boreholes; do
  grep -q "class=\"$group\"" line.svg || fail "the line's section has no $group"
done
grep -q 'below the depth of investigation of each model' line.svg || fail "no rule of the grey"
# The report of the line takes its figures as interpret wrote them: none stale.
"$tool" report profile -o line.html --positions profile/profile.csv --json line.json 2>err
expect_status 0 $? "report of a line"
grep -q 'stale' err && fail "the line's report calls figures stale: $(cat err)"
printf '3,depth 3,12,fixed\n' >hole.csv
"$tool" interpret profile --method line --layers 3 --prior hole.csv >out 2>err
expect_status 1 $? "a prior beyond the layers"
grep -qx 'keltra-survey: --prior hole.csv: line 1 "3,depth 3,12,fixed": it needs 4 layers; --layers is 3' err ||
  fail "bad prior: $(cat err)"
[ -s out ] && fail "a table was written though the prior file was refused"

if [ "$failures" -gt 0 ]; then echo "$failures failures"; exit 1; fi
echo "all passed"
