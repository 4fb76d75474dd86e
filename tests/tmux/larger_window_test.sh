#!/usr/bin/env bash
# KELTRA in a window larger than 80 x 25, started with no locale set at all (LANG unset): the page
# stands in the middle of the window at every resize, the braille plot included, and the plot is
# drawn in braille (the C.UTF-8 locale taken), not in ASCII. The same braille where LANG names a
# UTF-8 locale that is not generated on the machine.
# Usage: larger_window_test.sh BIN_DIR
set -euo pipefail
bin="$(cd "$1" && pwd)"
source "$(dirname "$0")/lib.sh"

work="$(mktemp -d)"
trap '_tmux_cleanup; rm -rf "$work"' EXIT
mkdir -p "$work/c/NORTHVAL"
printf 'NORTH VALLEY 1\r\nMETERS\r\n 1             100 \r\n 2             90 \r\n 5             70 \r\n 10            50 \r\n 20            60 \r\n 50            120 \r\n 100           200 \r\n' \
  >"$work/c/NORTHVAL/NORT1.FLD"
cd "$work"

tmux_start k KELTRA_DRIVES="C=$work/c" KELTRA_DISPLAY=E KELTRA_GRAPHICS=cells \
  KELTRA_PRINTER="$work/printer.txt" -- env -u LANG -u LC_ALL -u LC_CTYPE "$bin/keltra"
tmux_wait k 25 26 " Press Any Key to Continue "

# The page's rows and columns in a window of COLUMNS x ROWS: centred.
at_page() {
  local columns="$1" rows="$2" row="$3" col="$4" text="$5"
  tmux_wait k $((row + (rows - 25) / 2)) $((col + (columns - 80) / 2)) "$text"
}
_tmux resize-window -t k -x 126 -y 40
at_page 126 40 25 26 " Press Any Key to Continue "
at_page 126 40 22 34 " Version 1.5 "
tmux_keys k Space
at_page 126 40 7 32 " DISK-DRIVE MENU "
tmux_keys k c
at_page 126 40 16 26 "4.  QUIT."
tmux_keys k 2
tmux_wait_any k "SURVEY AREA"
tmux_type k "North Valley"
tmux_keys k Enter
tmux_wait_any k "Type Sounding  NUMBER  <ENTER>:"
tmux_type k 1
tmux_keys k Enter
tmux_wait_any k "FIELD or DIGITIZED"
tmux_keys k f
at_page 126 40 1 15 " Is this the sounding you want ? (Y/N)"
at_page 126 40 3 26 "FIELD CURVE"
# Another size, under the plot.
_tmux resize-window -t k -x 101 -y 31
at_page 101 31 1 15 " Is this the sounding you want ? (Y/N)"
at_page 101 31 23 25 ".1"
# The grid in braille: the C.UTF-8 locale was taken although none was set.
screen="$(tmux_screen k)"
[[ "$screen" == *"⡇"* ]] || fail "the plot is not in braille: $screen"
_tmux resize-window -t k -x 80 -y 25
at_page 80 25 1 15 " Is this the sounding you want ? (Y/N)"
tmux_kill k

# A UTF-8 locale by name that the machine lacks: C.UTF-8 stands in for it.
missing=zz_ZZ.UTF-8
locale -a 2>/dev/null | grep -qix 'zz_ZZ.utf-\?8' && fail "the locale $missing exists here"
tmux_start m KELTRA_DRIVES="C=$work/c" KELTRA_DISPLAY=E KELTRA_GRAPHICS=cells \
  KELTRA_PRINTER="$work/printer.txt" -- env -u LC_ALL -u LC_CTYPE LANG="$missing" "$bin/keltra"
tmux_wait m 25 26 " Press Any Key to Continue "
tmux_keys m Space
tmux_wait_any m "DISK-DRIVE MENU"
tmux_keys m c
tmux_wait_any m "4.  QUIT."
tmux_keys m 2
tmux_wait_any m "SURVEY AREA"
tmux_type m "North Valley"
tmux_keys m Enter
tmux_wait_any m "Type Sounding  NUMBER  <ENTER>:"
tmux_type m 1
tmux_keys m Enter
tmux_wait_any m "FIELD or DIGITIZED"
tmux_keys m f
tmux_wait m 3 26 "FIELD CURVE"
screen="$(tmux_screen m)"
[[ "$screen" == *"⡇"* ]] || fail "LANG=$missing: the plot is not in braille: $screen"
tmux_kill m
echo "larger window: the page centred at 126 x 40, 101 x 31 and 80 x 25, the plot in braille" \
  "(no locale set, and LANG=$missing)"
