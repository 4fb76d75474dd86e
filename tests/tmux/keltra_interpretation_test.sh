#!/usr/bin/env bash
# KELTRA on a real terminal, one sounding all the way: type a field sounding, accept its plot and
# save it, digitize it and save the digitized curve, interpret it, save the layering, print the
# results with a dump of the plot, and quit. Checks the FLD, DGT and LYR files and the printer file.
# Usage: keltra_interpretation_test.sh BIN_DIR
set -euo pipefail
bin="$(cd "$1" && pwd)"
source "$(dirname "$0")/lib.sh"

work="$(mktemp -d)"
trap '_tmux_cleanup; rm -rf "$work"' EXIT
printer="$work/printer.txt"
status="$work/status"

cd "$work"
tmux_start k KELTRA_DRIVES="C=$work" KELTRA_PRINTER="$printer" KELTRA_DISPLAY=E \
  KELTRA_GRAPHICS=cells -- sh -c '"$1"; echo $? > "$2"' sh "$bin/keltra" "$status"

# Start-up, drive C, keyboard entry in a new survey area.
tmux_wait k 25 26 " Press Any Key to Continue "
tmux_keys k Space
tmux_wait k 14 20 " to SAVE or RETRIEVE DATA from: "
tmux_keys k c
tmux_wait k 16 26 "4.  QUIT. "
tmux_keys k 1
tmux_wait k 10 16 "Type name of  SURVEY AREA  <ENTER>: "
tmux_type k "North Valley"
tmux_keys k Enter
tmux_wait k 22 16 "Above directory not found, wish to create a new one ? (Y/N)"
tmux_keys k y
tmux_wait_any k "Electrode spacings: in Feet or Meters ? (F/M)"
tmux_keys k m
tmux_wait_any k "Type Sounding  NUMBER  <ENTER>:"
tmux_type k 12
tmux_keys k Enter
tmux_wait_any k "DATA ENTRY MENU"
tmux_keys k 1

# Ten field points: spacings, then apparent resistivities, each list ended by 0.
tmux_wait_any k "Type (a) values"
for a in 1 2 3 5 8 12 20 30 50 80 0; do
  tmux_type k "$a"
  tmux_keys k Enter
done
tmux_wait_any k "Type  APP. RESISTIVITY"
for r in 120 118 112 100 80 62 48 42 45 52 0; do
  tmux_type k "$r"
  tmux_keys k Enter
done
tmux_wait_any k "C  to Continue"
tmux_keys k c

# The field-curve plot and its review.
tmux_wait k 1 24 " CURVE LOOKS OK ? (Y/N/<Esc>) "
tmux_wait k 3 26 "FIELD CURVE"
tmux_wait k 25 35 "ELECTRODE SPACING (a) IN METERS"
tmux_keys k y
tmux_wait k 1 20 "Save this Sounding ? (Y/N/<Esc>)"
tmux_keys k y
tmux_wait k 1 10 "Modify sounding number = 12 ? (Y/N/<Esc>)"
tmux_keys k n
tmux_wait k 1 1 "NORTH VALLEY 12 saved as:  NORT12.FLD  Press Any Key to Continue"
tmux_keys k Space
tmux_wait k 1 15 "ENTER another sounding ? (Y/N/<Esc>)"
tmux_keys k n
tmux_wait k 1 10 "LIST field data & DUMP GRAPHICS on printer ? (Y/N/<Esc>) "
tmux_keys k n

# Digitizing: the save question has two blanks after DIGITIZED and no closing parenthesis.
tmux_wait k 1 10 "Save DIGITIZED  curve ? (Y/N/<Esc>"
[[ "$(tmux_row k 1)" == *"(Y/N/<Esc>)"* ]] && fail "the digitizing question is closed: $(tmux_row k 1)"
tmux_keys k y
tmux_wait k 1 10 "Modify sounding number = 12 ? (Y/N/<Esc>)"
tmux_keys k n
tmux_wait k 1 1 "NORTH VALLEY 12 saved as:  NORT12.DGT  Press Any Key To Continue"
tmux_keys k Space

# The interpretation: no options, then the working screen and the results. The finished working
# screen, with its RMS lines, stays up a while before the plot; the answer to the save question,
# typed while it stands, is kept for that question.
tmux_wait k 6 36 " OPTIONS "
tmux_wait k 10 10 "Do You wish to use any of the following options ? (Y/N)"
tmux_keys k n
tmux_wait_any k " RMS% TO FIELD CURVE = " 30
tmux_wait k 3 23 " AUTOMATIC INTERPRETATION WORKING " 1
working="$(tmux_screen k)"
[[ "$working" == *" RMS% = "* ]] || fail "no RMS line on the working screen: $working"
[[ "$working" == *"SAVE LAYERING"* ]] && fail "the plot came with the working screen: $working"
tmux_keys k y
tmux_wait k 1 1 "NORTH VALLEY 12 saved as:  NORT12.LYR  Press Any Key to Continue" 30
tmux_wait k 3 43 "CALCULATED"
tmux_wait k 25 35 "ELECTRODE SPACING (a), OR DEPTH, IN METERS"
tmux_keys k Space
tmux_wait k 1 10 " LIST RESULTS & DUMP GRAPHICS on printer ? (Y/N/<Esc>) "
tmux_keys k y
tmux_wait k 1 5 "Make sure printer is on, Adjust Paper, press <ENTER> when ready"
tmux_keys k x  # only Enter goes on
tmux_wait k 1 5 "Make sure printer is on"
tmux_keys k Enter

# After the results: the next-action menu (or, until it is built, its stand-in), then quit.
tmux_wait_any k "Press" 10
if [[ "$(tmux_screen k)" == *"Do you wish to:"* ]]; then
  tmux_keys k 6
else
  tmux_wait_any k "NOT BUILT YET"
  tmux_keys k Space
  tmux_wait k 16 26 "4.  QUIT. "
  tmux_keys k 4
fi
tmux_wait_any k "Are you sure you want to QUIT ? (Y/N/<Esc>)"
tmux_keys k y
for _ in $(seq 1 500); do
  [ -s "$status" ] && break
  sleep 0.02
done
[ "$(cat "$status" 2>/dev/null)" = 0 ] || fail "after quitting: status '$(cat "$status" 2>/dev/null)'"

# The files of the sounding, in the survey area's directory.
dir="$work/NORTHVAL"
[ -f "$dir/NORT12.FLD" ] || fail "no field file: $(ls -R "$work")"
[ "$(head -c 28 "$dir/NORT12.FLD")" = $'NORTH VALLEY 12\r\nMETERS\r\n 1 ' ] || fail "FLD file: $(cat -A "$dir/NORT12.FLD")"
[ "$(grep -c $'\r$' "$dir/NORT12.FLD")" = 12 ] || fail "FLD lines: $(cat -A "$dir/NORT12.FLD")"
# 1 to 80 m: 15 whole eighth-decade steps and a part, so 16 digitized points, the last 80.
[ "$(grep -c $'\r$' "$dir/NORT12.DGT")" = 18 ] || fail "DGT lines: $(cat -A "$dir/NORT12.DGT")"
[ "$(tail -n 1 "$dir/NORT12.DGT" | cut -c1-4)" = " 80 " ] || fail "last DGT line: $(tail -n 1 "$dir/NORT12.DGT")"
[ "$(sed -n 3p "$dir/NORT12.LYR")" = $' 16 \r' ] || fail "LYR count: $(cat -A "$dir/NORT12.LYR")"
[ "$(grep -c $'\r$' "$dir/NORT12.LYR")" = 19 ] || fail "LYR lines: $(cat -A "$dir/NORT12.LYR")"
[ "$(tail -n 1 "$dir/NORT12.LYR" | cut -c1-7)" = " 99999 " ] || fail "LYR bottom layer: $(tail -n 1 "$dir/NORT12.LYR")"

# The printed results: the model table, eight lines of two layers, then the dump of the plot.
[ -f "$printer" ] || fail "no printer output"
grep -qxF $'              NORTH VALLEY 12  (INTERPRETATION)' <(tr -d '\r' < "$printer") ||
  fail "results title: $(cat "$printer")"
grep -qxF "               DEPTH         RESIS.       DEPTH        RESIS." <(tr -d '\r' < "$printer") ||
  fail "results header: $(cat "$printer")"
[ "$(tr -d '\r' < "$printer" | grep -cE '^ {13}[ 0-9]{5}\.[0-9]{2} {6}[ 0-9]{5}\.[0-9]{2} {5}[ 0-9]{5}\.[0-9]{2} {5}[ 0-9]{5}\.[0-9]{2}$')" = 8 ] ||
  fail "results rows: $(cat "$printer")"
tr -d '\r' < "$printer" | grep -qE '99999\.00 +[0-9]+\.[0-9]{2}$' || fail "bottom layer row: $(cat "$printer")"
ls "$work"/printer-*.png >/dev/null 2>&1 || fail "no screen dump beside the printer file: $(ls "$work")"
echo "keltra interpretation terminal test passed"
