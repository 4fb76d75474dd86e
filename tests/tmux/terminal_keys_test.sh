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

split_up_arrow() {
  tmux_keys "$1" -H 1b
  sleep 0.005
  tmux_keys "$1" -H 5b
  sleep 0.005
  tmux_keys "$1" -H 41
}

for term in xterm-256color tmux-256color; do
  tmux_start k TERM="$term" KELTRA_DRIVES="C=$work/c" KELTRA_DISPLAY=E \
    KELTRA_PRINTER="$work/printer.txt" -- "$bin/keltra"
  _tmux new-window -d -t k:1 "sleep 600"
  tmux_wait k 25 26 " Press Any Key to Continue "
  tmux_keys k Space
  tmux_wait k 7 32 " DISK-DRIVE MENU "

  for key in KP1 M-a Home End F11 F12 BTab C-Up S-F5 M-F2 C-s C-q; do
    refused_at_drive_menu k "$key under $term" tmux_keys k "$key"
  done
  refused_at_drive_menu k "a split arrow under $term" split_up_arrow k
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
