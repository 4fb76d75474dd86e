#!/usr/bin/env bash
# KELTRA on a real terminal: type a short field sounding in a new survey area, save it, and load
# it back through the FILE list.
# Usage: keltra_entry_test.sh BIN_DIR
set -euo pipefail
bin="$(cd "$1" && pwd)"
source "$(dirname "$0")/lib.sh"

work="$(mktemp -d)"
trap '_tmux_cleanup; rm -rf "$work"' EXIT
cd "$work"
tmux_start k KELTRA_DRIVES="C=$work" KELTRA_PRINTER="$work/printer.txt" KELTRA_DISPLAY=E \
  KELTRA_GRAPHICS=cells -- "$bin/keltra"

tmux_wait k 22 34 " Version 1.5 "
tmux_keys k Space
tmux_wait k 10 20 " Please type letter of DISK DRIVE "
tmux_keys k c
tmux_wait k 7 34 " MAIN MENU "
tmux_keys k 1
tmux_wait k 10 16 "Type name of  SURVEY AREA  <ENTER>: "
tmux_type k "North Valley"
tmux_keys k Enter
tmux_wait k 22 16 "Above directory not found, wish to create a new one ? (Y/N)"
tmux_keys k y

# Entry: feet, sounding 12b, a field sounding of three points.
tmux_wait k 12 16 " Electrode spacings: in Feet or Meters ? (F/M) "
tmux_keys k f
tmux_wait k 8 30 " ENTER SOUNDING ... "
tmux_type k "12b"
tmux_keys k Enter
tmux_wait k 4 32 " DATA ENTRY MENU "
tmux_keys k 1
tmux_wait k 22 22 " Type (a) values   &   press   <ENTER>. "
for value in 5 10 20 0; do
  tmux_type k "$value"
  tmux_keys k Enter
done
tmux_wait k 22 22 " Type  APP. RESISTIVITY & press <ENTER>. "
tmux_wait k 6 6 " 20 "
for value in 12.5 98 64.3 0; do
  tmux_type k "$value"
  tmux_keys k Enter
done

# The entry table and the edit menu; C goes on to the plot and its questions on row 1.
tmux_wait k 21 11 "Press:  C  to Continue,"
tmux_wait k 6 14 " 6   64.3 "
tmux_keys k c
tmux_wait k 1 24 " CURVE LOOKS OK ? (Y/N/<Esc>) "
tmux_keys k y
tmux_wait k 1 20 "Save this Sounding ? (Y/N/<Esc>)"
tmux_keys k y
tmux_wait k 1 10 "Modify sounding number = 12B ? (Y/N/<Esc>)"
tmux_keys k n
tmux_wait k 1 1 "NORTH VALLEY 12B saved as:  NORT12B.FLD  Press Any Key to Continue"
tmux_keys k Space
tmux_wait k 1 15 "ENTER another sounding ? (Y/N/<Esc>)"
tmux_keys k n
tmux_wait k 1 15 " CONVERT (a) from FEET to METERS ? (Y/N/<Esc>)"
tmux_keys k n
tmux_wait k 1 10 "LIST field data & DUMP GRAPHICS on printer ? (Y/N/<Esc>) "
tmux_keys k Escape
tmux_wait k 7 34 " MAIN MENU "

# The file, byte for byte.
expected="$work/expected.fld"
{
  printf 'NORTH VALLEY 12B\r\nFEET\r\n'
  # Each point: the spacing with its blanks filled to the 14-character zone, then the resistivity.
  printf '%-14s%s\r\n' " 5 " " 12.5 " " 10 " " 98 " " 20 " " 64.3 "
} > "$expected"
cmp "$expected" "$work/NORTHVAL/NORT12B.FLD" || fail "NORT12B.FLD: $(od -c "$work/NORTHVAL/NORT12B.FLD")"

# Loading it back through the FILE list.
tmux_keys k 2
tmux_wait k 8 32 " LOAD FILE ... "
tmux_type k "north valley"
tmux_keys k Enter
tmux_wait k 8 32 " LOAD FILE ..... "
tmux_type k "file"
tmux_keys k Enter
tmux_wait k 1 20 " SELECT A FILE OR SELECT EXIT TO RETURN "
tmux_wait k 3 1 "NORT12B.FLD  EXIT"
tmux_keys k Enter
tmux_wait k 1 15 " Is this the sounding you want ? (Y/N)"
tmux_keys k y
tmux_wait k 1 24 " CURVE LOOKS OK ? (Y/N/<Esc>) "
tmux_keys k n
# The loaded points are in the entry table.
tmux_wait k 4 2 " 1   5 "
tmux_wait k 6 14 " 6   64.3 "
tmux_keys k Escape
tmux_wait k 7 34 " MAIN MENU "
tmux_keys k 4
tmux_wait k 12 18 "Are you sure you want to QUIT ? (Y/N/<Esc>)"
tmux_keys k y
tmux_wait_exit k 0
echo "keltra entry terminal test passed"
