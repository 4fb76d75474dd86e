#!/usr/bin/env bash
# KELTRA on a real terminal: the title screen, the drive menu with a missing drive and a drive that
# is not ready, the main menu, the survey-area question creating its directory, and quitting; then
# the run without graphics, which says so and ends.
# Usage: keltra_spine_test.sh BIN_DIR
set -euo pipefail
bin="$(cd "$1" && pwd)"
source "$(dirname "$0")/lib.sh"

work="$(mktemp -d)"
trap '_tmux_cleanup; rm -rf "$work"' EXIT
mkdir "$work/c"
cd "$work"
status="$work/status"
drives="C=$work/c;B=$work/floppy"

tmux_start k KELTRA_DRIVES="$drives" KELTRA_DISPLAY=E KELTRA_PRINTER="$work/printer.txt" -- \
  sh -c '"$1"; echo $? > "$2"' sh "$bin/keltra" "$status"

# Title screen.
tmux_wait k 22 34 " Version 1.5 "
tmux_wait k 25 26 " Press Any Key to Continue "
tmux_keys k Space

# Disk-drive menu.
tmux_wait k 7 32 " DISK-DRIVE MENU "
tmux_wait k 10 20 " Please type letter of DISK DRIVE "
tmux_wait k 12 21 " (A, B, C, etc.) "
tmux_wait k 14 20 " to SAVE or RETRIEVE DATA from: "
tmux_wait k 23 12 " * If you DO NOT wish to save or retrieve press <Esc>. "
tmux_keys k Enter
tmux_wait k 7 32 " DISK-DRIVE MENU "
tmux_keys k q
tmux_wait k 16 21 "Drive (Q:) not found"
tmux_wait k 14 52 "Q"
tmux_wait k 25 26 " Press Any Key to Continue "
tmux_keys k Space
tmux_wait k 7 32 " DISK-DRIVE MENU "
[[ "$(tmux_row k 16)" == *"not found"* ]] && fail "the drive menu was not drawn again"
tmux_keys k b
tmux_wait k 16 21 "Drive (B:) NOT READY, Door Open or No Disk in Drive!"
tmux_keys k Space
tmux_wait k 7 32 " DISK-DRIVE MENU "
tmux_keys k c

# Main menu.
tmux_wait k 7 34 " MAIN MENU "
tmux_wait k 10 26 "1.  ENTER  SOUNDING FROM KEYBOARD."
tmux_wait k 12 26 "2.  LOAD  SOUNDING FROM DATA DISK."
tmux_wait k 14 26 "3.  RETURN  TO DISK-DRIVE MENU."
tmux_wait k 16 26 "4.  QUIT."
tmux_wait k 25 26 " Please Press Appropriate Number "
tmux_keys k 0 5

# Survey area: no, then yes to creating its directory.
tmux_keys k 1
tmux_wait k 10 16 "Type name of  SURVEY AREA  <ENTER>: "
tmux_wait k 17 16 "  Directory name = First 8 Letters of Survey Name."
tmux_type k "Lake Side 2"
tmux_keys k Enter
tmux_wait k 10 52 "LAKESIDE                    "
tmux_wait k 22 16 "Above directory not found, wish to create a new one ? (Y/N)"
tmux_keys k n
tmux_wait k 10 16 "Type name of  SURVEY AREA  <ENTER>: "
[ -e "$work/c/LAKESIDE" ] && fail "N created the directory"
tmux_type k "Lake Side 2"
tmux_keys k Enter
tmux_wait k 22 16 "Above directory not found, wish to create a new one ? (Y/N)"
tmux_keys k y
tmux_wait_any k "Electrode spacings"
[ -d "$work/c/LAKESIDE" ] || fail "Y did not create the directory"
# Keyboard entry leads back to the main menu: a unit, then no sounding number.
tmux_keys k f
tmux_wait_any k "ENTER SOUNDING"
tmux_keys k Enter
tmux_wait k 7 34 " MAIN MENU "

# Quit: N goes back, Y ends.
tmux_keys k 4
tmux_wait k 12 18 "Are you sure you want to QUIT ? (Y/N/<Esc>)"
tmux_keys k n
tmux_wait k 7 34 " MAIN MENU "
tmux_keys k 4
tmux_wait k 12 18 "Are you sure you want to QUIT ? (Y/N/<Esc>)"
tmux_keys k y
for _ in $(seq 1 250); do [ -s "$status" ] && break; sleep 0.02; done
[ -s "$status" ] || fail "KELTRA did not end after Y"
[ "$(cat "$status")" = 0 ] || fail "exit status $(cat "$status")"
tmux_kill k

# No usable graphics: the two SORRY lines, then a clean end.
rm -f "$status"
tmux_start n KELTRA_DRIVES="$drives" KELTRA_DISPLAY=N KELTRA_PRINTER="$work/printer.txt" -- \
  sh -c '"$1"; echo $? > "$2"' sh "$bin/keltra" "$status"
tmux_wait n 22 34 " Version 1.5 "
tmux_keys n Space
tmux_wait n 10 14 " SORRY, PROPER GRAPHICS INTERFACE NOT AVAILABLE ... "
tmux_wait n 12 26 " CAN'T USE THIS PROGRAM !. "
tmux_keys n Space
for _ in $(seq 1 250); do [ -s "$status" ] && break; sleep 0.02; done
[ "$(cat "$status" 2>/dev/null)" = 0 ] || fail "no clean end without graphics"
tmux_kill n
echo "keltra spine: ok"
