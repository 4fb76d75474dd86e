#!/usr/bin/env bash
# Walks docs/GUIDE.md literally in a terminal, as a user does straight after ./run.sh: from a
# source folder whose build/ is BIN_DIR's, with a fresh home and the programs on no PATH but
# the one the guide's commands make. Its commands (the indented lines outside fences) are run as
# printed, one after the other as in one shell (each keeps the folder and the PATH the one before
# left, and has the 80 columns the guide asks for: COLUMNS=80), and each of its tables is walked
# row by row,
# waiting for the row's text to show and pressing the keys exactly as printed (a table with
# several key columns is walked once per column). Every screen the guide shows must stand on the
# screen when the walk reaches it, the printer block must be the printer file, a block after a
# command that command's output, each program must end with status 0, and nothing may be left
# in the source folder.
#   guide_test.sh BIN_DIR [GUIDE]
set -euo pipefail
bin="$(cd "$1" && pwd)"
here="$(cd "$(dirname "$0")" && pwd)"
guide="${2:-$here/../../docs/GUIDE.md}"
source "$here/lib.sh"
TMUX_TEST_TIMEOUT="${GUIDE_TIMEOUT:-120}"  # an interpretation under the sanitizers takes a while
work="$(mktemp -d)"
trap '_tmux_cleanup; rm -rf "$work"' EXIT
mkdir "$work/source" "$work/home" "$work/blocks"
ln -s "$(cd "$bin/.." && pwd)" "$work/source/build"
# The shell's state between the guide's commands: its folder and its PATH, without BIN_DIR.
guide_cwd="$work/source" guide_path="$PATH"

# The guide as steps, one a line, tab-separated: "start PROGRAM", "run COMMAND", "wait TEXT",
# "key NAME", "type TEXT", "screen|printer|output FILE" (the block's text in FILE).
awk -v blocks="$work/blocks" '
  function flush_table(   c, r) {
    for (c = 2; c <= columns; c++)
      for (r = 1; r <= rows; r++) {
        printf "wait\t%s\n", prompt[r]
        press(cell[r, c])
      }
    rows = 0
  }
  function press(text,   tokens, n, i, each) {
    each = text ~ /, each followed by `Enter`$/
    if (each) sub(/, each followed by `Enter`$/, "", text)
    n = 0
    while (match(text, /`[^`]*`/)) {
      tokens[++n] = substr(text, RSTART + 1, RLENGTH - 2)
      text = substr(text, RSTART + RLENGTH)
    }
    for (i = 1; i <= n; i++) {
      if (tokens[i] ~ /^(Enter|Space|End|Home|Up|Down|Left|Right|Esc)$/)
        printf "key\t%s\n", tokens[i] == "Esc" ? "Escape" : tokens[i]
      else
        printf "type\t%s\n", tokens[i]
      if (each) printf "key\tEnter\n"
    }
  }
  /^\|/ {
    line = $0; sub(/^\| */, "", line); sub(/ *\|$/, "", line)
    n = split(line, parts, / *\| */)
    if (!in_table) { in_table = 1; columns = n; rows = 0; next }  # the heading
    if (parts[1] ~ /^-+$/) next
    if (!match(parts[1], /`[^`]*`/)) { print "guide: a row without a text to wait for: " $0 > "/dev/stderr"; exit 1 }
    prompt[++rows] = substr(parts[1], RSTART + 1, RLENGTH - 2)
    for (c = 2; c <= n; c++) cell[rows, c] = parts[c]
    next
  }
  in_table { flush_table(); in_table = 0 }
  # A fence without a screen mark is an example to read (a script), not a step.
  /^```/ && !in_fence { in_example = !in_example; next }
  in_example { next }
  /^    [^ ]/ && !in_fence {
    command = substr($0, 5)
    if (command ~ /^(keltra|mordax)$/) { printf "start\t%s\n", command; last = "start" }
    else { printf "run\t%s\n", command; last = "run" }
    next
  }
  /^<!-- screen: [a-z0-9-]+ -->$/ { name = $3; file = blocks "/" name; getline; in_fence = 1; printf "" > file; next }
  in_fence && /^```$/ {
    in_fence = 0; close(file)
    printf "%s\t%s\n", (name == "printer" ? "printer" : last == "run" ? "output" : "screen"), file
    last = ""
    next
  }
  in_fence { print > file; next }
  /^[^ ]/ && !/^$/ { last = "" }
  END { if (in_table) flush_table() }
' "$guide" >"$work/steps"
grep -q . "$work/steps" || fail "no steps in $guide"
[ -z "${GUIDE_STEPS:-}" ] || cp "$work/steps" "$GUIDE_STEPS"

# The text as the guide shows it: no blanks at the ends of lines, no empty lines at the end.
tidy() { sed 's/[[:space:]]*$//' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'; }
# same_as FILE TEXT: whether TEXT tidied is the block in FILE.
same_as() { [ "$(printf '%s\n' "$2" | tidy)" = "$(tidy <"$1")" ]; }
show_difference() {
  diff <(tidy <"$1") <(printf '%s\n' "$2" | tidy) | sed 's/^/  /' >&2 || true
}

session="" sessions=0
end_program() {
  [ -n "$session" ] || return 0
  tmux_wait_exit "$session" 0
  session=""
}
while IFS=$'\t' read -r kind arg; do
  case "$kind" in
    start)
      end_program
      session="p$((sessions += 1))"
      cd "$guide_cwd"
      tmux_start "$session" PATH="$guide_path" HOME="$work/home" -- "$arg" ;;
    run)
      end_program
      (cd "$guide_cwd" && PATH="$guide_path" HOME="$work/home" COLUMNS=80 bash -c \
        "$arg"$'\n''status=$?; pwd >"$0.cwd"; printf %s "$PATH" >"$0.path"; exit $status' \
        "$work/state") >"$work/output" 2>"$work/errors" || fail "'$arg' failed: $(cat "$work/errors")"
      guide_cwd="$(cat "$work/state.cwd")" guide_path="$(cat "$work/state.path")" ;;
    wait) tmux_wait_any "$session" "$arg" ;;
    key) tmux_keys "$session" "$arg" ;;
    type) tmux_type "$session" "$arg" ;;
    screen)
      same() { same_as "$arg" "$1"; }
      if ! (_tmux_poll "$session" "$TMUX_TEST_TIMEOUT" "the screen $(basename "$arg")" same) 2>/dev/null; then
        show_difference "$arg" "$(tmux_screen "$session")"
        fail "the guide's screen $(basename "$arg") is not what the program shows (above: - guide, + screen)"
      fi ;;
    printer)
      deadline=$((SECONDS + TMUX_TEST_TIMEOUT))
      until [ -f printer.txt ] && same_as "$arg" "$(tr -d '\r' <printer.txt)"; do
        if [ "$SECONDS" -ge "$deadline" ]; then
          show_difference "$arg" "$(tr -d '\r' <printer.txt 2>/dev/null)"
          fail "the guide's printer listing is not printer.txt (above: - guide, + file)"
        fi
        sleep 0.1
      done ;;
    output)
      same_as "$arg" "$(cat "$work/output")" || {
        show_difference "$arg" "$(cat "$work/output")"
        fail "the guide's $(basename "$arg") is not the command's output (above: - guide, + output)"
      } ;;
  esac
done <"$work/steps"
end_program
[ "$sessions" = 2 ] || fail "the guide started $sessions programs, not KELTRA and MORDAX"
[ "$(ls -A "$work/source")" = build ] || fail "the walk left files in the source folder: $(ls -A "$work/source")"
[ "$guide_cwd" != "$work/source" ] || fail "the guide ran its programs in the source folder"
cd "$guide_cwd"
for made in NORTHVAL/NORT12.FLD NORTHVAL/NORT14.LYR printer-0002.png section.png; do
  [ -f "$made" ] || fail "the walk made no $made"
done
echo "guide: $(grep -c . "$work/steps") steps walked, $(ls "$work/blocks" | wc -l) screens and listings as shown"
