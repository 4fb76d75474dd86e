#!/usr/bin/env bash
# KELTRA gets one key per key press whatever TERM says: at the disk-drive menu the keypad's 1,
# Alt-a, Home, End, an arrow whose bytes come apart, F11, Shift-Tab, modified keys, Ctrl-S and a
# character beyond ASCII are each one refused key (one beep, the menu stays); the keypad's digits
# choose in the main menu; a typed line refuses the character it lacks with a beep.
# Usage: terminal_keys_test.sh BIN_DIR
set -euo pipefail
bin="$(cd "$1" && pwd)"
source "$(dirname "$0")/lib.sh"

work="$(mktemp -d)"
trap '_tmux_cleanup; rm -rf "$work"' EXIT
mkdir "$work/c"
cd "$work"

# tmux marks a bell in a session nobody watches; moving to a spare window and back clears the mark.
bell_clear() {
  _tmux select-window -t "$1:1"
  _tmux select-window -t "$1:0"
  [ "$(_tmux display-message -p -t "$1:0" '#{window_bell_flag}')" = 0 ] || fail "bell mark stayed"
}
bell_wait() {
  local deadline=$((SECONDS + 3))
  until [ "$(_tmux display-message -p -t "$1:0" '#{window_bell_flag}')" = 1 ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "no beep for $2"
    sleep 0.02
  done
}

# The key (as tmux names it) is refused at the disk-drive menu: a beep, and the menu stays.
refused_at_drive_menu() {
  local name="$1" what="$2"
  shift 2
  bell_clear "$name"
  "$@"
  bell_wait "$name" "$what"
  tmux_wait "$name" 7 32 " DISK-DRIVE MENU " 1
  tmux_wait "$name" 14 52 " " 1
}

# KELTRA under TERM $1 at its disk-drive menu.
start_at_drive_menu() {
  tmux_start k TERM="$1" KELTRA_DRIVES="C=$work/c" KELTRA_DISPLAY=E \
    KELTRA_PRINTER="$work/printer.txt" -- "$bin/keltra"
  _tmux new-window -d -t k:1 "sleep 600"
  tmux_wait k 25 26 " Press Any Key to Continue "
  tmux_keys k Space
  tmux_wait k 7 32 " DISK-DRIVE MENU "
}

# Up as three pieces 5 ms apart, well within the 40 ms a lone Esc waits for more. Pieces that a
# loaded machine held apart for 30 ms or more say nothing about the split arrow (Esc alone leaves
# the menu): then KELTRA is started afresh and the arrow sent again.
split_up_arrow_refused() {
  local term="$1" attempt
  for attempt in 1 2 3; do
    bell_clear k
    tmux_bytes_apart k 5 1b 5b 41
    if [ "$TMUX_APART_GAP_MS" -lt 30 ]; then
      bell_wait k "a split arrow under $term"
      tmux_wait k 7 32 " DISK-DRIVE MENU " 1
      tmux_wait k 14 52 " " 1
      return 0
    fi
    echo "the arrow's pieces came ${TMUX_APART_GAP_MS} ms apart: sent again" >&2
    tmux_kill k
    start_at_drive_menu "$term"
  done
  fail "the arrow's pieces could not be sent within 30 ms of each other"
}

for term in xterm-256color tmux-256color; do
  start_at_drive_menu "$term"
  for key in KP1 M-a Home End F11 F12 BTab C-Up S-F5 M-F2 C-s C-q; do
    refused_at_drive_menu k "$key under $term" tmux_keys k "$key"
  done
  split_up_arrow_refused "$term"
  refused_at_drive_menu k "a character beyond ASCII under $term" tmux_type k "é"

  # The keypad's digits are digits: 3 returns to this menu, 1 asks for the survey area.
  tmux_keys k c
  tmux_wait k 7 34 " MAIN MENU "
  tmux_keys k KP3
  tmux_wait k 7 32 " DISK-DRIVE MENU "
  tmux_keys k c
  tmux_wait k 7 34 " MAIN MENU "
  tmux_keys k KP1
  tmux_wait k 10 16 "Type name of  SURVEY AREA  <ENTER>: "

  # A typed line: the character the keyboard lacks beeps and is left out.
  bell_clear k
  tmux_type k "Zürich 1"
  bell_wait k "ü in a typed line under $term"
  tmux_wait k 10 52 "Zrich 1"
  tmux_keys k KPEnter
  tmux_wait k 10 52 "ZRICH1  "
  tmux_wait k 22 16 "Above directory not found, wish to create a new one ? (Y/N)"
  tmux_keys k n
  tmux_wait k 10 16 "Type name of  SURVEY AREA  <ENTER>: "
  tmux_kill k
done
echo "terminal keys: 2 passed, 0 failed"
