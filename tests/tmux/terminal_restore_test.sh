#!/usr/bin/env bash
# The terminal comes back in its normal state however the program ends: a normal end, an error
# end, and SIGINT, SIGTERM and SIGHUP while it waits for a key. Afterwards the shell must echo what
# is typed and the terminal settings must be exactly those from before.
set -euo pipefail
bin="$(cd "$1" && pwd)"
source "$(dirname "$0")/lib.sh"

probe="$bin/terminal-probe"
[ -x "$probe" ] || fail "no $probe"
work="$(mktemp -d)"
trap '_tmux_cleanup; rm -rf "$work"' EXIT

tmux_shell t
tmux_type t "cd $work && stty -g > before.txt"
tmux_keys t Enter

run=0
for way in quit error SIGINT SIGTERM SIGHUP; do
  run=$((run + 1))
  tmux_keys t C-l
    # The quotes keep the typed command from matching what the echo prints. A plain sh runs it: an
  # interactive shell drops the rest of the line when its child dies of SIGINT.
  tmux_type t "sh -c '$probe; echo \"done-$run\" \"status=\$?\"'"
  tmux_keys t Enter
  tmux_wait t 1 1 " TERMINAL PROBE "
  tmux_wait t 25 1 "READY"
  case "$way" in
    quit) tmux_keys t q ;;
    error) tmux_keys t x ;;
    SIG*)
      shell_pid="$(tmux_pid t)"
      sh_pid="$(pgrep -P "$shell_pid" -x sh)" || fail "no sh under the shell"
      probe_pid="$(pgrep -P "$sh_pid" -x terminal-probe)" || fail "no probe under sh"
      kill -s "${way#SIG}" "$probe_pid"
      ;;
  esac
  tmux_wait_any t "done-$run status="
  screen="$(tmux_screen t)"
  case "$way" in
    quit) [[ "$screen" == *"done-$run status=0"* ]] || fail "normal end: $screen" ;;
    error)
      [[ "$screen" == *"probe: stopped: the probe was told to fail"* ]] || fail "error end message: $screen"
      [[ "$screen" == *"done-$run status=1"* ]] || fail "error end status: $screen"
      ;;
    SIGINT) [[ "$screen" == *"done-$run status=130"* ]] || fail "SIGINT status: $screen" ;;
    SIGTERM) [[ "$screen" == *"done-$run status=143"* ]] || fail "SIGTERM status: $screen" ;;
    SIGHUP) [[ "$screen" == *"done-$run status=129"* ]] || fail "SIGHUP status: $screen" ;;
  esac
  [[ "$screen" != *"TERMINAL PROBE"* ]] || fail "$way: the program's screen is still showing"
  # Typed text echoes, and the settings are those from before.
  tmux_type t "echo typed-$run-\$((6*7)); [ \"\$(stty -g)\" = \"\$(cat before.txt)\" ] && echo same\"-$run\""
  tmux_keys t Enter
  tmux_wait_any t "echo typed-$run-"
  tmux_wait_any t "typed-$run-42"
  tmux_wait_any t "same-$run"
  echo "ok: $way"
done
tmux_kill t
echo "terminal restore: 5 passed, 0 failed"
