#!/usr/bin/env bash
# run.sh on a copy of itself whose cmake, dpkg-query and programs are stand-ins (nothing is built
# or installed): --help prints its usage and builds nothing; the build's output goes to standard
# error, so that a reader that stops early (| head) ends neither the build nor the run; the
# program's arguments and exit status come through; the three programs' places are told at the
# end.
#   run_script_test.sh
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

copy="$work/source"
mkdir -p "$copy/scripts" "$copy/build/bin" "$work/bin"
cp "$source_dir/run.sh" "$copy/"
cp "$source_dir/scripts/packages.sh" "$copy/scripts/"
# A cmake that talks a great deal on standard output and records that it ran.
cat >"$work/bin/cmake" <<EOF
#!/bin/sh
echo "cmake \$*" >>"$work/cmake.log"
i=0; while [ \$i -lt 2000 ]; do echo "[\$i/2000] Building CXX object a_long_line_of_build_output.o"; i=\$((i+1)); done
EOF
printf '#!/bin/sh\necho "install ok installed"\n' >"$work/bin/dpkg-query"
# The programs: their name, their arguments, and the status asked for.
for program in keltra mordax keltra-survey; do
  printf '#!/bin/sh\necho "%s $*"\nexit "${STAND_IN_STATUS:-0}"\n' "$program" >"$copy/build/bin/$program"
done
chmod +x "$work/bin"/* "$copy/build/bin"/*
export PATH="$work/bin:$PATH"

# --help: the usage, at once.
out="$(bash "$copy/run.sh" --help 2>"$work/err")" || fail "--help: status $?"
[[ "$out" == "Usage: ./run.sh [keltra | mordax]"* ]] || fail "--help: '$out'"
[[ "$out" == *"$copy/build/bin/keltra-survey"* ]] || fail "--help names no programs: '$out'"
[ ! -f "$work/cmake.log" ] || fail "--help built: $(cat "$work/cmake.log")"
status=0
bash "$copy/run.sh" --help | head -1 >/dev/null || status=$?
[ "$status" = 0 ] || fail "--help | head: status $status"

# A run through a pipe that reads one line: the build's output is not in it, and nothing dies.
status=0
first="$(bash "$copy/run.sh" mordax --version 2>"$work/err" | head -1)" || status=$?
[ "$status" = 0 ] || fail "mordax --version | head: status $status: $(tail -3 "$work/err")"
[ "$first" = "mordax --version" ] || fail "the program's output is not alone: '$first'"
grep -q "cmake --build $copy/build" "$work/cmake.log" || fail "no build: $(cat "$work/cmake.log")"
grep -q "Building CXX object" "$work/err" || fail "the build's output is not on standard error"
told="$(printf 'run.sh: the programs are\n  %s\n  %s\n  %s\n' "$copy/build/bin/keltra" \
  "$copy/build/bin/mordax" "$copy/build/bin/keltra-survey")"
[ "$(tail -5 "$work/err" | head -4)" = "$told" ] ||
  fail "the programs' places are not told at the end: $(tail -5 "$work/err")"

# KELTRA by default, and its status is run.sh's.
status=0
out="$(STAND_IN_STATUS=3 bash "$copy/run.sh" a b 2>/dev/null)" || status=$?
[ "$status" = 3 ] && [ "$out" = "keltra a b" ] || fail "run.sh a b: status $status, '$out'"
echo "run.sh: usage, build output on standard error, the programs' places told"
