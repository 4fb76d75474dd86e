#!/usr/bin/env bash
# MORDAX on a real terminal: over a survey area written by KELTRA's own writer, pick the drive,
# the data directory and two layered models one after the other, with printer output, then DONE.
# Usage: mordax_test.sh BIN_DIR
set -euo pipefail
bin="$(cd "$1" && pwd)"
source "$(dirname "$0")/lib.sh"

work="$(mktemp -d)"
trap '_tmux_cleanup; rm -rf "$work"' EXIT
"$bin/lyr-fixture" "$work" || fail "cannot write the fixture"
echo x > "$work/NOTES.TXT"  # a file in the root: never offered as a directory
printer="$work/printer.txt"

cd "$work"
status="$work/status"
tmux_start m KELTRA_DRIVES="C=$work" KELTRA_PRINTER="$printer" -- \
  sh -c '"$1"; echo $? > "$2"' sh "$bin/mordax" "$status"

tmux_wait m 12 28 " PRINTER OUTPUT? (Y/N) "
tmux_keys m y
tmux_wait m 15 23 " FILE OF CONTOUR VALUES NOT FOUND "
tmux_wait m 17 26 " PRESET VALUES WILL BE USED "
tmux_keys m Space
tmux_wait m 10 10 "type letter of DISK DRIVE  (A,B,C...etc)"
tmux_keys m q
tmux_wait m 15 32 "DRIVE Q not found"
tmux_keys m Space
tmux_wait m 10 10 "type letter of DISK DRIVE "
tmux_keys m c
tmux_wait_any m "CHANGE DRIVE"
# Only the directories, in the directory's order: walk to NORTH.
line="$(tmux_row m 3)"
case "$line" in
  NORTH*) ;;
  *SOUTH*NORTH*) tmux_keys m Right ;;
  *) fail "directory list: $line" ;;
esac
[[ "$line" == *NOTES* ]] && fail "a file in the directory list: $line"
tmux_keys m Enter
# Sorted by character codes, the closing entries last.
tmux_wait m 3 1 "NORT1.LYR    NORT10.LYR   NORT2.LYR    CHANGE DRIVE DONE"

# The second file: NORT10.LYR, a low between two highs.
tmux_keys m Right Enter
tmux_wait m 1 1 "    NORTH VALLEY 10"
tmux_wait m 3 1 "    DEPTH IN    CONTOUR"
tmux_wait m 4 1 "     METERS      VALUE"
tmux_wait m 6 1 "       1.1        70.0"
tmux_wait m 17 1 "      22.4       100.0"
[[ "$(tmux_screen m)" == *"LAST DEPTH"* ]] && fail "the screen shows the last depth"
tmux_keys m Space
tmux_wait m 3 1 "NORT1.LYR    NORT10.LYR"

# The highlight stayed on NORT10.LYR: Down goes on to NORT2.LYR.
tmux_keys m Down Enter
tmux_wait m 1 1 "    NORTH VALLEY 2"
tmux_wait m 17 1 "      22.4      1000.0"
tmux_keys m Space
tmux_wait m 3 40 "CHANGE DRIVE DONE"
tmux_keys m End Enter
# "DONE" ends the program with status 0.
for _ in $(seq 1 500); do
  [ -s "$status" ] && break
  sleep 0.02
done
[ "$(cat "$status" 2>/dev/null)" = 0 ] || fail "after DONE: status '$(cat "$status" 2>/dev/null)'"

[ -f "$printer" ] || fail "no printer output"
[ "$(grep -c '^   LAST DEPTH =    22.4' "$printer")" = 4 ] || fail "last-depth lines: $(cat "$printer")"
grep -qxF "    NORTH VALLEY 10" "$printer" || fail "title of the first table"
grep -qxF "       1.1        70.0" "$printer" || fail "first row of the first table"
grep -qxF "      22.4      1000.0" "$printer" || fail "last row of the second table"
echo "mordax terminal test passed"
