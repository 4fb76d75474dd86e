#!/usr/bin/env bash
# Printing to a command (KELTRA_PRINTER "|COMMAND") with the real MORDAX on a terminal: each
# printed table is one run of the command with the table on its input; a command that fails is
# the printer fault, and the table is printed whole once the fault is fixed.
# Usage: print_command_test.sh BIN_DIR
set -euo pipefail
bin="$(cd "$1" && pwd)"
source "$(dirname "$0")/lib.sh"

work="$(mktemp -d)"
trap '_tmux_cleanup; rm -rf "$work"' EXIT
# The drive holds only the fixture's directories; the runs' files are kept beside it.
mkdir "$work/drive"
"$bin/lyr-fixture" "$work/drive" || fail "cannot write the fixture"
mkdir "$work/jobs"
# Each run keeps its input as a file of its own; while the file "jam" exists the printer fails.
command="|test -e '$work/jam' && exit 1; f=\$(mktemp '$work/jobs/job.XXXXXX') && cat > \"\$f\""

# wait_for_runs N: waits until N runs have ended (the table may be on the screen before the run
# that prints it has read it all), failing on time-out.
wait_for_runs() {
  local deadline=$((SECONDS + TMUX_TEST_TIMEOUT))
  until [ "$(grep -l 'LAST DEPTH' "$work"/jobs/job.* 2>/dev/null | wc -l)" -ge "$1" ] &&
    [ "$(cat "$work"/jobs/job.* | grep -c 'LAST DEPTH')" -ge $((2 * $1)) ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "not $1 whole runs: $(ls "$work/jobs")"
    sleep 0.1
  done
}

cd "$work"
tmux_start m KELTRA_DRIVES="C=$work/drive" KELTRA_PRINTER="$command" -- "$bin/mordax"
tmux_wait m 12 28 " PRINTER OUTPUT? (Y/N) "
tmux_keys m y
tmux_wait m 17 26 " PRESET VALUES WILL BE USED "
tmux_keys m Space
tmux_wait m 10 10 "type letter of DISK DRIVE "
tmux_keys m c
tmux_wait_any m "CHANGE DRIVE"
case "$(tmux_row m 3)" in
  NORTH*) ;;
  *SOUTH*NORTH*) tmux_keys m Right ;;
  *) fail "directory list: $(tmux_row m 3)" ;;
esac
tmux_keys m Enter
tmux_wait m 3 1 "NORT1.LYR    NORT10.LYR   NORT2.LYR    CHANGE DRIVE DONE"

# The first table goes through the command: one run, the whole table.
tmux_keys m Enter
tmux_wait m 1 1 "    NORTH VALLEY 1"
wait_for_runs 1
jobs=("$work"/jobs/job.*)
[ ${#jobs[@]} = 1 ] || fail "one table made ${#jobs[@]} runs"
grep -qxF "    NORTH VALLEY 1" "${jobs[0]}" || fail "the run's input: $(cat "${jobs[0]}")"
[ "$(grep -c 'LAST DEPTH' "${jobs[0]}")" = 2 ] || fail "not the whole table: $(cat "${jobs[0]}")"
tmux_keys m Space
tmux_wait m 3 1 "NORT1.LYR    NORT10.LYR"

# A failing command: the printer message, never a table taken as printed; fixed, it prints.
touch "$work/jam"
tmux_keys m Right Enter
tmux_wait m 12 20 " PRINTER OFF, OFFLINE OR OUT OF PAPER. "
tmux_wait m 14 34 " PLEASE FIX "
[ "$(ls "$work/jobs" | wc -l)" = 1 ] || fail "the refused table was kept: $(ls "$work/jobs")"
rm "$work/jam"
tmux_keys m Space
tmux_wait m 1 1 "    NORTH VALLEY 10"
wait_for_runs 2
[ "$(ls "$work/jobs" | wc -l)" = 2 ] || fail "the table was not printed after the fix"
grep -lqxF "    NORTH VALLEY 10" "$work"/jobs/job.* || fail "the second table's run"
tmux_kill m
echo "print command: ok"
