#!/usr/bin/env bash
# keltra-survey ended by SIGINT, SIGTERM and SIGHUP in the middle of a long run, on one worker and
# on eight: it ends by the signal, leaves no temporary file, says how many soundings it did and,
# on a terminal, clears its progress line first. A temporary file left unlocked for over a minute
# is removed by the next run; one held locked (a run in another container or on another host) or
# a young one is kept.
set -uo pipefail
bin=$(cd "${1:?usage: signals_test.sh BUILD/bin}" && pwd)
tool="$bin/keltra-survey"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# 2000 copies of one field sounding: a run of a few seconds on one worker.
area="$work/NORTHVAL"
mkdir -p "$area"
sounding=$'NORTH VALLEY\r\nMETERS\r\n 1 100 \r\n 2 90 \r\n 5 70 \r\n 10 50 \r\n 20 60 \r\n 50 120 \r\n 100 200 \r\n'
for i in $(seq 1000 2999); do printf '%s' "$sounding" >"$area/NORT$i.FLD"; done
sleep 0 & gone=$!
wait "$gone"
touch -d '2 minutes ago' "$area/.keltra-$gone-3.tmp" "$area/.keltra-77-3.tmp"
touch "$area/.keltra-$$-3.tmp"
exec 9<"$area/.keltra-77-3.tmp"
flock 9  # held by this shell to its end
kept=(! -name ".keltra-$$-3.tmp" ! -name ".keltra-77-3.tmp")

# Starts a run in the background (through `script` for a terminal when $2 is "tty"), waits until
# it has written some models, then sends signal $1; leaves its standard error in err.
interrupt() {
  local signal=$1 how=$2
  rm -f "$area"/*.LYR
  if [ "$how" = tty ]; then
    # The shell that script starts tells its number, then becomes the program.
    rm -f pid
    script -qfec "echo \$\$ >pid; exec $tool interpret $area -j 1 >/dev/null" /dev/null >err 2>&1 &
  else
    "$tool" interpret "$area" -j 1 >/dev/null 2>err &
  fi
  local runner=$!
  for _ in $(seq 200); do
    compgen -G "$area/NORT10[0-9][0-9].LYR" >/dev/null && break
    sleep 0.02
  done
  local target=$runner
  [ "$how" = tty ] && target=$(cat pid)
  kill -s "$signal" "$target"
  wait "$runner"
  status=$?
}

for signal in INT TERM HUP; do
  interrupt "$signal" pipe
  expected=$((128 + $(kill -l "$signal")))
  [ "$status" = "$expected" ] || fail "SIG$signal: exit status $status, expected $expected"
  grep -Eq '^keltra-survey: interrupted after [0-9]+ of 2000 soundings$' err ||
    fail "SIG$signal: standard error was '$(cat err)'"
  done_count=$(sed -n 's/.*after \([0-9]*\) of.*/\1/p' err)
  [ "${done_count:-2000}" -lt 2000 ] || fail "SIG$signal: the run had ended before the signal"
  left=$(find "$area" -name '.keltra-*.tmp' "${kept[@]}" | wc -l)
  [ "$left" = 0 ] || fail "SIG$signal: $left temporary files left"
done
[ -e "$area/.keltra-$$-3.tmp" ] || fail "a young temporary file was removed"
[ -e "$area/.keltra-77-3.tmp" ] || fail "a locked temporary file was removed"

# Eight workers writing at once, each signal sent at four moments of the run.
for signal in INT TERM HUP; do
  for delay in 0.05 0.15 0.3 0.5; do
    rm -f "$area"/*.LYR
    "$tool" interpret "$area" -j 8 >/dev/null 2>err &
    runner=$!
    sleep "$delay"
    kill -s "$signal" "$runner"
    wait "$runner"
    status=$?
    [ "$status" = $((128 + $(kill -l "$signal"))) ] || grep -q ' 2000 soundings: ' err ||
      fail "-j 8, SIG$signal after ${delay}s: exit status $status, $(cat err)"
    left=$(find "$area" -name '.keltra-*.tmp' "${kept[@]}" | wc -l)
    [ "$left" = 0 ] || fail "-j 8, SIG$signal after ${delay}s: $left temporary files left"
  done
done

if command -v script >/dev/null; then
  interrupt INT tty
  # The progress line is cleared (carriage return, erase to the end of the line) before the words.
  grep -q $'\r\e\[Kkeltra-survey: interrupted after' err ||
    fail "on a terminal the progress line was not cleared: $(od -c err | tail -5)"
fi

[ "$failures" = 0 ] && echo "signals: all passed"
exit $((failures > 0))
