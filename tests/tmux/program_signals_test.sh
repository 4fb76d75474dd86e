#!/usr/bin/env bash
# KELTRA and MORDAX themselves (terminal_restore_test.sh does this for the probe) killed by SIGINT,
# SIGTERM and SIGHUP at the screens a user leaves them on: waiting for a key, showing a plot, on
# the interpretation's screens (the interpretation itself lasts about a millisecond, so the kill
# lands on its results plot), and MORDAX's table. After each kill the shell echoes typed text and
# the terminal settings are those from before. Then each program is shrunk below 80 x 25 on its
# busiest screen and given its size back: the message, then the screen as it was.
# Usage: program_signals_test.sh BIN_DIR
set -euo pipefail
bin="$(cd "$1" && pwd)"
source "$(dirname "$0")/lib.sh"

work="$(mktemp -d)"
trap '_tmux_cleanup; rm -rf "$work"' EXIT
mkdir -p "$work/c/NORTHVAL" "$work/c/NORTH"
printf 'NORTH VALLEY 1\r\nMETERS\r\n 1             100 \r\n 2             90 \r\n 5             70 \r\n 10            50 \r\n 20            60 \r\n 50            120 \r\n 100           200 \r\n' \
  >"$work/c/NORTHVAL/NORT1.FLD"
printf 'NORTH VALLEY 1\r\nMETERS\r\n 3 \r\n 2             10 \r\n 10            100 \r\n 99999         1000 \r\n' \
  >"$work/c/NORTH/NORT1.LYR"
env_vars="KELTRA_DRIVES=C=$work/c KELTRA_DISPLAY=E KELTRA_GRAPHICS=cells KELTRA_PRINTER=$work/printer.txt"

tmux_shell t
tmux_type t "cd $work && stty -g > before.txt"
tmux_keys t Enter

# KELTRA from the title screen to the loaded sounding's plot.
keltra_to_plot() {
  tmux_wait t 25 26 " Press Any Key to Continue "
  tmux_keys t Space
  tmux_wait t 14 20 " to SAVE or RETRIEVE DATA from: "
  tmux_keys t c
  tmux_wait t 16 26 "4.  QUIT."
  tmux_keys t 2
  tmux_wait_any t "SURVEY AREA"
  tmux_type t "North Valley"
  tmux_keys t Enter
  tmux_wait_any t "Type Sounding  NUMBER  <ENTER>:"
  tmux_type t 1
  tmux_keys t Enter
  tmux_wait_any t "FIELD or DIGITIZED"
  tmux_keys t f
  tmux_wait t 1 15 " Is this the sounding you want ? (Y/N)"
}

# On to the interpretation and its results plot.
keltra_to_interpretation() {
  keltra_to_plot
  tmux_keys t y
  tmux_wait t 1 24 " CURVE LOOKS OK ? (Y/N/<Esc>) "
  tmux_keys t y
  tmux_wait_any t "LIST field data"
  tmux_keys t n
  tmux_wait_any t "Save DIGITIZED"
  tmux_keys t n
  tmux_wait_any t "Do You wish to use any of the following options ? (Y/N)"
  tmux_keys t n
  tmux_wait t 1 10 " SAVE LAYERING ? (Y/N/<Esc>) " 30
}

mordax_to_table() {
  tmux_wait_any t "PRINTER OUTPUT? (Y/N)"
  tmux_keys t n
  tmux_wait_any t "PRESET VALUES WILL BE USED"
  tmux_keys t Space
  tmux_wait_any t "type letter of DISK DRIVE"
  tmux_keys t c
  tmux_wait_any t "CHANGE DRIVE"
  tmux_keys t Enter
  tmux_wait_any t "NORT1.LYR"
  tmux_keys t Enter
  tmux_wait t 6 1 "       1.2        15.0"
}

run=0
kill_at() {
  local program="$1" where="$2" signal="$3"
  run=$((run + 1))
  tmux_keys t C-l
  # A plain sh runs the program: an interactive shell drops the rest of the line when its child
  # dies of SIGINT. The quotes keep the typed command from matching what the echo prints.
  tmux_type t "sh -c 'env $env_vars $bin/$program; echo \"done-$run\" \"status=\$?\"'"
  tmux_keys t Enter
  case "$where" in
    key)
      if [ "$program" = keltra ]; then tmux_wait t 25 26 " Press Any Key to Continue "; else tmux_wait_any t "PRINTER OUTPUT? (Y/N)"; fi
      ;;
    plot) keltra_to_plot ;;
    interpretation) keltra_to_interpretation ;;
    table) mordax_to_table ;;
  esac
  local shell_pid sh_pid pid
  shell_pid="$(tmux_pid t)"
  sh_pid="$(pgrep -P "$shell_pid" -x sh)" || fail "no sh under the shell"
  pid="$(pgrep -P "$sh_pid" -x "$program")" || fail "no $program under sh"
  kill -s "$signal" "$pid"
  tmux_wait_any t "done-$run status="
  local screen want
  screen="$(tmux_screen t)"
  case "$signal" in INT) want=130 ;; TERM) want=143 ;; HUP) want=129 ;; esac
  [[ "$screen" == *"done-$run status=$want"* ]] || fail "$program at $where, SIG$signal: $screen"
  tmux_type t "echo typed-$run-\$((6*7)); [ \"\$(stty -g)\" = \"\$(cat before.txt)\" ] && echo same\"-$run\""
  tmux_keys t Enter
  tmux_wait_any t "typed-$run-42"
  tmux_wait_any t "same-$run"
  echo "ok: $program killed by SIG$signal at $where"
}

for signal in INT TERM HUP; do
  kill_at keltra key "$signal"
  kill_at keltra plot "$signal"
  kill_at keltra interpretation "$signal"
  kill_at mordax key "$signal"
  kill_at mordax table "$signal"
done

# Too small, then large enough again, on a plot and on a table.
resize_round() {
  local label="$1" row="$2" col="$3" text="$4"
  _tmux resize-window -t t -x 70 -y 20
  tmux_wait_any t "of at least 80 columns and 25 rows"
  tmux_keys t x  # keys typed under the message are dropped
  _tmux resize-window -t t -x 80 -y 25
  tmux_wait t "$row" "$col" "$text"
  echo "ok: $label recovers from a small terminal"
}
tmux_keys t C-l
tmux_type t "env $env_vars $bin/keltra"
tmux_keys t Enter
keltra_to_interpretation
resize_round "keltra's results plot" 1 10 " SAVE LAYERING ? (Y/N/<Esc>) "
tmux_wait t 3 43 "CALCULATED"
tmux_keys t Escape  # the answer still works: back to the main menu
tmux_wait t 16 26 "4.  QUIT."
tmux_keys t 4
tmux_wait_any t "want to QUIT"
tmux_keys t y
tmux_wait_any t '$'
tmux_keys t C-l
tmux_type t "env $env_vars $bin/mordax"
tmux_keys t Enter
mordax_to_table
resize_round "mordax's table" 6 1 "       1.2        15.0"
tmux_wait t 4 1 "     METERS      VALUE"
pid="$(pgrep -P "$(tmux_pid t)" -x mordax)" || fail "mordax ended"
kill -s TERM "$pid"
tmux_kill t
echo "program signals: $run kills and 2 resizes passed"
