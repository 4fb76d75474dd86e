#!/usr/bin/env bash
# Both programs' command lines and settings: --help and --version answer and end with 0; any other
# argument, a setting that is not allowed, and a terminal that cannot move the cursor (TERM=dumb,
# in a real terminal) end at once with one line on standard error and status 2, before any screen.
# Usage: command_line_test.sh BIN_DIR
set -euo pipefail
bin="$(cd "$1" && pwd)"
source "$(dirname "$0")/lib.sh"

work="$(mktemp -d)"
trap '_tmux_cleanup; rm -rf "$work"' EXIT

# run PROGRAM [VAR=VALUE ...] -- ARG ...: runs it off a terminal; sets status, out and err.
run() {
  local program="$1"
  shift
  local vars=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do vars+=("$1"); shift; done
  [ "${1:-}" = "--" ] && shift
  status=0
  env "${vars[@]}" "$bin/$program" "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
  out="$(cat "$work/out")"
  err="$(cat "$work/err")"
}

one_line_refusal() {
  local what="$1" want="$2"
  [ "$status" = 2 ] || fail "$what: status $status, not 2"
  [ -z "$out" ] || fail "$what: printed on standard output: $out"
  [ "$(wc -l <"$work/err")" = 1 ] || fail "$what: not one line: $err"
  [[ "$err" == *"$want"* ]] || fail "$what: '$err' does not say '$want'"
}

for program in keltra mordax; do
  run "$program" -- --help
  [ "$status" = 0 ] || fail "$program --help: status $status"
  for part in "Usage: $program [--help | --version]" KELTRA_DRIVES KELTRA_DISPLAY KELTRA_GRAPHICS \
              KELTRA_PRINTER "Files:" "$program(1)"; do
    [[ "$out" == *"$part"* ]] || fail "$program --help does not say '$part'"
  done
  run "$program" -- --version
  [ "$status" = 0 ] && [[ "$out" =~ ^$program\ [0-9]+\.[0-9]+ ]] || fail "$program --version: '$out'"

  run "$program" -- --bogus
  one_line_refusal "$program --bogus" "$program: \"--bogus\" is not an argument"
  run "$program" -- survey.lyr
  one_line_refusal "$program survey.lyr" "\"survey.lyr\""

  # Off a terminal: one line, begun with the program's name as every message of it is.
  run "$program" --
  [ "$status" = 1 ] && [ -z "$out" ] &&
    [ "$err" = "$program: runs in a terminal: standard input and output must be one" ] ||
    fail "$program off a terminal: status $status, '$err'"

  run "$program" KELTRA_DISPLAY=X --
  one_line_refusal "KELTRA_DISPLAY=X" "KELTRA_DISPLAY is \"X\"; it must be E"
  run "$program" KELTRA_DISPLAY= --
  one_line_refusal "KELTRA_DISPLAY=" "KELTRA_DISPLAY is \"\""
  run "$program" KELTRA_GRAPHICS=sixel --
  one_line_refusal "KELTRA_GRAPHICS=sixel" "KELTRA_GRAPHICS is \"sixel\"; it must be auto, pixels or cells"
  run "$program" KELTRA_DRIVES=C --
  one_line_refusal "KELTRA_DRIVES=C" "KELTRA_DRIVES is \"C\"; it must be drives"

  # In a terminal: TERM=dumb is refused before the screen starts; a good setting runs.
  tmux_start "$program-dumb" TERM=dumb -- sh -c '"$1" 2>"$2"' sh "$bin/$program" "$work/$program.err"
  tmux_wait_exit "$program-dumb" 2
  [ "$(wc -l <"$work/$program.err")" = 1 ] || fail "TERM=dumb: not one line: $(cat "$work/$program.err")"
  grep -q '^'"$program"': TERM is "dumb", a terminal that cannot move the cursor' "$work/$program.err" ||
    fail "TERM=dumb: $(cat "$work/$program.err")"
  [ -z "$(tmux_screen "$program-dumb" | grep -v "Pane is dead" | tr -d " \n")" ] || fail "TERM=dumb drew on the screen"
  tmux_kill "$program-dumb"
done

# The tests' fixture writers answer --help with their usage and refuse an option they do not
# know, instead of filling a directory of that name.
for fixture in lyr-fixture survey-fixture; do
  [ -x "$bin/$fixture" ] || continue
  (cd "$work" && run "$fixture" -- --help && [ "$status" = 0 ] && [[ "$out" == "usage: $fixture "* ]] &&
    run "$fixture" -- --bogus && [ "$status" = 2 ] && [[ "$err" == "usage: $fixture "* ]] &&
    [ ! -e --help ] && [ ! -e --bogus ]) || fail "$fixture --help / --bogus"
done

# With every setting allowed, KELTRA starts in the terminal as before.
mkdir "$work/c"
tmux_start good KELTRA_DRIVES="C=$work/c" KELTRA_DISPLAY=M KELTRA_GRAPHICS=cells \
  KELTRA_PRINTER="$work/printer.txt" -- "$bin/keltra"
tmux_wait good 22 34 " Version 1.5 "
tmux_kill good
echo "command line: ok"
