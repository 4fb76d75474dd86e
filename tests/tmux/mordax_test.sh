#!/usr/bin/env bash
# MORDAX on a real terminal: over a survey area written by KELTRA's own writer, pick the drive,
# the data directory and two layered models one after the other, with printer output, then DONE.
# Usage: mordax_test.sh BIN_DIR
set -euo pipefail
bin=$(cd "$1" && pwd)
work=$(mktemp -d)
socket="mordax-test-$$"
tm() { tmux -L "$socket" "$@"; }
cleanup() {
  tm kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen ---" >&2
  tm capture-pane -p -t mordax >&2 || true
  exit 1
}
screen() { tm capture-pane -p -t mordax; }
# Waits (up to 10 s) until the screen shows the fixed text.
wait_for() {
  for _ in $(seq 1 100); do
    if screen | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  fail "the screen never showed: $1"
}
keys() { tm send-keys -t mordax "$@"; }

"$bin/lyr-fixture" "$work" || fail "fixture"
echo x > "$work/NOTES.TXT"  # a file in the root: never offered as a directory
cd "$work"
tm new-session -d -s mordax -x 80 -y 25 \
  "env KELTRA_DRIVES='C=$work' KELTRA_PRINTER='$work/printer.txt' '$bin/mordax'; echo \"EXIT=\$?\"; sleep 60"

wait_for "PRINTER OUTPUT? (Y/N)"
keys y
wait_for "FILE OF CONTOUR VALUES NOT FOUND"
wait_for "PRESET VALUES WILL BE USED"
keys Space
wait_for "type letter of DISK DRIVE"
keys q
wait_for "DRIVE Q not found"
keys Space
wait_for "type letter of DISK DRIVE"
keys c
wait_for "CHANGE DRIVE"
# Only the directories, in the directory's order: walk to NORTH.
line=$(screen | sed -n 3p)
case "$line" in
  NORTH*) ;;
  *SOUTH*NORTH*) keys Right ;;
  *) fail "directory list: $line" ;;
esac
echo "$line" | grep -q "NOTES" && fail "a file in the directory list"
keys Enter
wait_for "NORT1.LYR    NORT10.LYR   NORT2.LYR    CHANGE DRIVE DONE"

# The second file: NORT10.LYR, a low between two highs.
keys Right Enter
wait_for "NORTH VALLEY 10"
wait_for "      22.4       100.0"
screen | sed -n 3,6p | grep -qF "     METERS      VALUE" || fail "unit header"
screen | grep -q "LAST DEPTH" && fail "the screen shows the last depth"
keys Space
wait_for "NORT1.LYR    NORT10.LYR"

# The highlight stays on NORT10.LYR: Down goes on to NORT2.LYR.
keys Down Enter
wait_for "NORTH VALLEY 2"
wait_for "      22.4      1000.0"
keys Space
wait_for "CHANGE DRIVE DONE"
keys End Enter
wait_for "EXIT=0"

printer="$work/printer.txt"
[ -f "$printer" ] || fail "no printer output"
[ "$(grep -c '^   LAST DEPTH =    22.4' "$printer")" = 4 ] || fail "last-depth lines: $(cat "$printer")"
grep -qF "    NORTH VALLEY 10" "$printer" || fail "title of the first table"
grep -qF "       1.1        70.0" "$printer" || fail "first row of the first table"
grep -qF "      22.4      1000.0" "$printer" || fail "last row of the second table"
echo "mordax terminal test passed"
