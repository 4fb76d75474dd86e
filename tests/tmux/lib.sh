# Helpers for tests that drive the real programs in tmux. Source it, then:
#   tmux_start NAME [VAR=VALUE ...] -- COMMAND [ARG ...]   a detached 80 x 25 session running COMMAND
#   tmux_shell NAME [VAR=VALUE ...]                        a session running a plain shell
#   tmux_keys NAME KEY ...        keys as tmux names them (Enter, Escape, Up, F1, BSpace, "text")
#   tmux_type NAME TEXT           the characters of TEXT, literally
#   tmux_bytes_apart NAME MS HEX ...   each byte written on its own, MS milliseconds apart;
#                                 TMUX_APART_GAP_MS the longest gap there really was
#   tmux_wait NAME ROW COL TEXT [SECONDS]   waits until TEXT stands at ROW, COL (from 1); fails on
#                                 time-out with the screen shown
#   tmux_wait_any NAME TEXT [SECONDS]       waits until TEXT stands anywhere on the screen
#   tmux_screen NAME              the 25 rows;   tmux_row NAME ROW   one row
#   tmux_pid NAME                 the pid of the process running in the session's pane
#   tmux_wait_exit NAME STATUS [SECONDS]    waits until the program has ended with exit STATUS
#   tmux_kill NAME                ends the session and checks that it is gone
# Every test gets its own tmux server (its own socket), so it never touches the user's sessions;
# the server is ended when the test script exits.

TMUX_TEST_SOCKET="keltra-test-$$"
TMUX_TEST_TIMEOUT="${TMUX_TEST_TIMEOUT:-10}"
TMUX_TEST_STATE="$(mktemp -d)"  # each session's exit status, written by its wrapper

_tmux() { tmux -L "$TMUX_TEST_SOCKET" -f /dev/null "$@"; }

_tmux_cleanup() {
  _tmux kill-server >/dev/null 2>&1 || true
  rm -rf "$TMUX_TEST_STATE"
}
trap _tmux_cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

tmux_start() {
  local name="$1"
  shift
  local vars=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    vars+=("$1")
    shift
  done
  [ "${1:-}" = "--" ] && shift
  # A small wrapper runs the program and records its status: tmux does not always reap a pane's
  # process in time to report it.
  local command status="$TMUX_TEST_STATE/$name.status"
  rm -f "$status"
  command="$(printf '%q ' sh -c '"$@"; echo $? > "$0"' "$status" env LANG=C.UTF-8 "${vars[@]}" "$@")"
  # The pane is kept from the start: a program that ends at once must not take the session (and
  # the server) with it before the option is set.
  _tmux set-option -g remain-on-exit on \; new-session -d -s "$name" -x 80 -y 25 "$command" ||
    fail "cannot start tmux session $name"
}

tmux_shell() {
  local name="$1"
  shift
  tmux_start "$name" PS1='$ ' HOME="${HOME:-/tmp}" PATH="$PATH" "$@" -- bash --norc --noprofile -i
  tmux_wait_any "$name" '$'
}

tmux_keys() {
  local name="$1"
  shift
  _tmux send-keys -t "$name" "$@"
}

tmux_type() { _tmux send-keys -t "$1" -l "$2"; }

# The bytes go through one control client of the server, attached to a session of its own (so the
# program's session stays unwatched, and its size and bell marks are its own), each once the one
# before is in the pane: no process starts between two of them, so a loaded machine stretches
# the gaps little. Each gap is measured from the server's word that a byte went in.
TMUX_APART_GAP_MS=0
tmux_bytes_apart() {
  local name="$1" gap="$2" line pause hex previous="" now gap_ms
  shift 2
  _tmux has-session -t _apart 2>/dev/null ||
    _tmux new-session -d -s _apart -x 80 -y 25 "sleep 3600"
  coproc TMUX_CONTROL { _tmux -C attach-session -t _apart -f ignore-size,no-output 2>&1; }
  exec {pause}<> <(:)  # a pipe that never has data: read -t on it is a pause without a process
  # answered COMMAND: sends it and reads up to the end of its answer.
  answered() {
    printf '%s\n' "$1" >&"${TMUX_CONTROL[1]}"
    while read -r -t 10 -u "${TMUX_CONTROL[0]}" line; do
      case "$line" in %end* | %error*) return 0 ;; esac
    done
    fail "tmux's control client did not answer '$1'"
  }
  answered "display-message -p ready"
  TMUX_APART_GAP_MS=0
  for hex in "$@"; do
    [ -n "$previous" ] && read -r -t "$(printf '0.%03d' "$gap")" -u "$pause" || true
    answered "send-keys -t $name -H $hex"
    now="${EPOCHREALTIME/./}"
    if [ -n "$previous" ]; then
      gap_ms=$(((now - previous) / 1000))
      [ "$gap_ms" -le "$TMUX_APART_GAP_MS" ] || TMUX_APART_GAP_MS="$gap_ms"
    fi
    previous="$now"
  done
  local to_control="${TMUX_CONTROL[1]}" control_pid="$TMUX_CONTROL_PID"
  exec {to_control}>&- {pause}<&-
  wait "$control_pid" 2>/dev/null || true
}

tmux_screen() { _tmux capture-pane -p -t "$1"; }

tmux_row() { tmux_screen "$1" | sed -n "${2}p"; }

tmux_pid() { pgrep -P "$(_tmux display-message -p -t "$1" '#{pane_pid}')"; }

# Polls the screen until `check` (a function of the screen text) succeeds or the time runs out.
_tmux_poll() {
  local name="$1" seconds="$2" what="$3"
  shift 3
  local deadline=$((SECONDS + seconds)) screen
  while :; do
    screen="$(tmux_screen "$name")"
    if "$@" "$screen"; then return 0; fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      printf '%s\n' "--- screen of $name ---" "$screen" "---" >&2
      fail "timed out after ${seconds}s waiting for $what"
    fi
    sleep 0.02
  done
}

_at() {
  local row="$1" col="$2" text="$3" screen="$4" line
  line="$(printf '%s\n' "$screen" | sed -n "${row}p")"
  line="$(printf '%-80s' "$line")"  # tmux drops trailing blanks; the screen has them
  [ "${line:$((col - 1)):${#text}}" = "$text" ]
}

_anywhere() { [[ "$2" == *"$1"* ]]; }

tmux_wait() {
  local name="$1" row="$2" col="$3" text="$4" seconds="${5:-$TMUX_TEST_TIMEOUT}"
  _tmux_poll "$name" "$seconds" "'$text' at row $row, column $col" _at "$row" "$col" "$text"
}

tmux_wait_any() {
  local name="$1" text="$2" seconds="${3:-$TMUX_TEST_TIMEOUT}"
  _tmux_poll "$name" "$seconds" "'$text'" _anywhere "$text"
}

# The pane stays after its program ends (remain-on-exit), showing the screen as the program left
# it; the wrapper's status file says that it ended and how.
tmux_wait_exit() {
  local name="$1" want="$2" seconds="${3:-$TMUX_TEST_TIMEOUT}" status
  local deadline=$((SECONDS + seconds)) file="$TMUX_TEST_STATE/$name.status"
  while :; do
    if [ -s "$file" ]; then
      status="$(cat "$file")"
      [ "$status" = "$want" ] || fail "$name ended with status $status, not $want"
      return 0
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      printf '%s\n' "--- screen of $name ---" "$(tmux_screen "$name")" "---" >&2
      fail "timed out after ${seconds}s waiting for $name to end"
    fi
    sleep 0.02
  done
}

tmux_kill() {
  _tmux kill-session -t "$1" 2>/dev/null || true
  if _tmux has-session -t "$1" 2>/dev/null; then fail "session $1 is still there"; fi
}
