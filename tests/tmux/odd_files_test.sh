#!/usr/bin/env bash
# Both programs on a real drive directory that holds what real disks hold: a FIFO, a broken link
# and a loop of links named like soundings, names that differ only in case, names with the PC's
# punctuation, hidden files and names no PC has. Nothing waits on the FIFO: every wait below fails
# the test after its time-out instead of hanging it.
# Usage: odd_files_test.sh BIN_DIR
set -euo pipefail
bin="$(cd "$1" && pwd)"
source "$(dirname "$0")/lib.sh"

work="$(mktemp -d)"
trap '_tmux_cleanup; rm -rf "$work"' EXIT
sounding() { printf '%s\r\nFEET\r\n 5  12.5\r\n 10  98\r\n 20  64.3\r\n' "$1" > "$2"; }

# KELTRA's survey area ODD.
area="$work/c/ODD"
mkdir -p "$area"
sounding "ODD ONE" "$area/ODD1.FLD"
sounding "UNDERSCORE" "$area/ODD_1.FLD"
sounding "CAPITALS" "$area/XTDUP.FLD"
sounding "SMALL LETTERS" "$area/xtdup.fld"
sounding "HIDDEN" "$area/.ODDX.FLD"
sounding "LONG" "$area/toolongname.fld"
sounding "BLANK" "$area/a b.fld"
mkfifo "$area/ODDF.FLD"
ln -s "$area/gone-away" "$area/ODDG.FLD"
ln -s "$area/ODDH.FLD" "$area/ODDH.FLD"
cd "$work"

tmux_start k KELTRA_DRIVES="C=$work/c" KELTRA_DISPLAY=E KELTRA_PRINTER="$work/printer.txt" -- \
  "$bin/keltra"
tmux_wait k 25 26 " Press Any Key to Continue "
tmux_keys k Space
tmux_wait k 14 20 " to SAVE or RETRIEVE DATA from: "
tmux_keys k c
tmux_wait k 7 34 " MAIN MENU "
tmux_keys k 2
tmux_wait k 8 32 " LOAD FILE ... "
tmux_type k "odd"
tmux_keys k Enter
tmux_wait k 8 32 " LOAD FILE ..... "
tmux_type k "file"
tmux_keys k Enter
# Sorted; the twins once; no FIFO, broken link, loop, hidden or non-PC name.
tmux_wait k 3 1 "ODD1.FLD     ODD_1.FLD    XTDUP.FLD    EXIT        "
screen="$(tmux_screen k)"
for name in ODDF ODDG ODDH ODDX TOOLONG "A B" AB.FLD; do
  [[ "$screen" == *"$name"* ]] && fail "listed: $name"
done
tmux_keys k Right Right Enter
tmux_wait k 1 15 " Is this the sounding you want ? (Y/N)"
tmux_keys k n
tmux_wait k 8 32 " LOAD FILE ..... "
tmux_type k "file"
tmux_keys k Enter
tmux_wait k 3 1 "ODD1.FLD     ODD_1.FLD"
tmux_keys k Left Enter
tmux_wait k 1 15 " Is this the sounding you want ? (Y/N)"
tmux_keys k n
# Typed by number: the FIFO and the broken link are files not found, at once.
for number in f g; do
  tmux_wait k 8 32 " LOAD FILE ..... "
  tmux_type k "$number"
  tmux_keys k Enter
  tmux_wait k 20 10 " Type of sounding:  FIELD or DIGITIZED ? (F/D/<Esc>) "
  tmux_keys k f
  tmux_wait k 10 16 "File NOT FOUND ...." 5
  tmux_keys k Space
done
# The loop is a bad file name: a beep and the survey area question.
tmux_wait k 8 32 " LOAD FILE ..... "
tmux_type k "h"
tmux_keys k Enter
tmux_keys k f
tmux_wait k 8 32 " LOAD FILE ... " 5
tmux_keys k Enter
tmux_wait k 7 34 " MAIN MENU "
tmux_keys k 4
tmux_wait k 12 18 "Are you sure you want to QUIT ? (Y/N/<Esc>)"
tmux_keys k y
tmux_wait_exit k 0

# MORDAX over the layered models, with a FIFO for its contour values.
drive="$work/m"
mkdir -p "$drive"
"$bin/lyr-fixture" "$drive" || fail "cannot write the fixture"
mkdir "$drive/DATA_1"
cp "$drive/NORTH/NORT2.LYR" "$drive/DATA_1/odd_1.lyr"
cp "$drive/NORTH/NORT10.LYR" "$drive/NORTH/nort1.lyr"  # a twin of NORT1.LYR
mkfifo "$drive/NORTH/X.LYR" "$drive/PIPE" "$drive/contval.dat"
ln -s "$drive/gone-away" "$drive/NORTH/GONE.LYR"
cd "$drive"
tmux_start m KELTRA_DRIVES="C=$drive" KELTRA_PRINTER="$work/printer.txt" -- "$bin/mordax"
tmux_wait m 12 28 " PRINTER OUTPUT? (Y/N) "
tmux_keys m n
tmux_wait m 15 23 " FILE OF CONTOUR VALUES NOT FOUND " 5
tmux_keys m Space
tmux_wait m 10 10 "type letter of DISK DRIVE "
tmux_keys m c
tmux_wait m 3 1 "DATA_1       NORTH        SOUTH        CHANGE DRIVE"
[[ "$(tmux_screen m)" == *PIPE* ]] && fail "a FIFO in the directory list"
tmux_keys m Right Enter
tmux_wait m 3 1 "NORT1.LYR    NORT10.LYR   NORT2.LYR    CHANGE DRIVE DONE        "
tmux_keys m Enter
tmux_wait m 1 1 "    NORTH VALLEY 1"  # the twin spelled in capitals
tmux_keys m Space
tmux_wait m 3 1 "NORT1.LYR"
tmux_keys m End Up Enter
tmux_wait m 10 10 "type letter of DISK DRIVE "
tmux_keys m c
tmux_wait m 3 1 "DATA_1"
tmux_keys m Enter
tmux_wait m 3 1 "ODD_1.LYR    CHANGE DRIVE DONE"
tmux_keys m Enter
tmux_wait m 1 1 "    NORTH VALLEY 2"
tmux_keys m Space
tmux_wait m 3 1 "ODD_1.LYR"
tmux_keys m End Enter
tmux_wait_exit m 0
echo "odd files terminal test passed"
