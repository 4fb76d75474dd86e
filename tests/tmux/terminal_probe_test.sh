#!/usr/bin/env bash
# The terminal backend as a user meets it: keys arrive as key texts (Esc at once; modified and
# keypad keys as the PC gave them), a typed line echoes and edits, a graphics screen shows as
# cells with the row-1 text readable over the plot, and a terminal smaller than 80 x 25 gets a
# message until it is made large enough again.
set -euo pipefail
bin="$(cd "$1" && pwd)"
source "$(dirname "$0")/lib.sh"

work="$(mktemp -d)"
trap '_tmux_cleanup; rm -rf "$work"' EXIT
cd "$work"

tmux_start p KELTRA_PRINTER="$work/printer.txt" -- "$bin/terminal-probe"
tmux_wait p 1 1 " TERMINAL PROBE "
tmux_wait p 25 1 "READY"

while read -r key want; do
  tmux_keys p "$key"
  tmux_wait p 5 1 "KEY $want " 2
done <<'KEYS'
Up EXT 72
Down EXT 80
Left EXT 75
Right EXT 77
Home EXT 71
End EXT 79
PPage EXT 73
NPage EXT 81
IC EXT 82
DC EXT 83
F1 EXT 59
F10 EXT 68
Escape ESC
Enter ENTER
BSpace BACKSPACE
a CHAR 97
F11 EXT 133
F12 EXT 134
BTab EXT 15
C-Up EXT 141
C-Left EXT 115
S-F5 EXT 88
C-F10 EXT 103
M-F2 EXT 105
M-a EXT 30
M-Z EXT 44
KP1 CHAR 49
KP0 CHAR 48
KP* CHAR 42
KPEnter ENTER
C-s CHAR 19
C-q CHAR 17
KEYS

# A typed line at row 10, column 52: Backspace edits, extended keys do nothing.
tmux_keys p l
tmux_type p "12x"
tmux_keys p BSpace Up
tmux_type p "5"
tmux_keys p Enter
tmux_wait p 11 1 "LINE [125]"

# Graphics as cells: the question on row 1 stands as text, the plot as braille beside and below.
tmux_keys p g
tmux_wait p 1 1 " SAVE LAYERING ? (Y/N/<Esc>) "
row4="$(tmux_row p 4)"
[[ "$row4" == *"⡖"* || "$row4" == *"⢲"* ]] || fail "no braille plot on row 4: $row4"
tmux_keys p t
tmux_wait p 1 1 " TERMINAL PROBE "

# Too small, then large enough again.
tmux -L "$TMUX_TEST_SOCKET" resize-window -t p -x 70 -y 20
tmux_wait_any p "Please make it larger."
tmux_keys p Up  # dropped while the message shows
tmux -L "$TMUX_TEST_SOCKET" resize-window -t p -x 80 -y 25
tmux_wait p 1 1 " TERMINAL PROBE "
tmux_wait p 25 1 "READY"
[[ "$(tmux_screen p)" != *"larger"* ]] || fail "the message stayed"

tmux_keys p q
tmux_kill p
echo "terminal probe: 4 passed, 0 failed"
