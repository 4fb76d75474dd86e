#!/usr/bin/env bash
# Installs what the build needs, builds KELTRA, MORDAX and keltra-survey in build/ (so that
# `cmake --install build` finds all three) and starts KELTRA in this terminal, in the current
# directory. "./run.sh mordax" starts MORDAX instead; other arguments go to the program
# ("./run.sh keltra --version"). The installing and the build write to standard error only, so
# that standard output is the program's alone ("./run.sh keltra --help | head" ends no build).
set -euo pipefail
source "$(dirname "$0")/scripts/packages.sh"

usage() {
  cat <<EOF
Usage: ./run.sh [keltra | mordax] [ARGUMENT ...]

Installs the Debian packages the build needs and are missing (through sudo when you are not
root), builds KELTRA, MORDAX and keltra-survey in build/ and starts KELTRA (or MORDAX) in this
terminal, in the current directory. ARGUMENTs go to the program: ./run.sh keltra --help.
The installing and the build write to standard error. The programs are then
  $KELTRA_SOURCE/build/bin/keltra
  $KELTRA_SOURCE/build/bin/mordax
  $KELTRA_SOURCE/build/bin/keltra-survey
EOF
}

program=keltra
case "${1:-}" in
  --help | -h) usage; exit 0 ;;
  keltra | mordax) program="$1"; shift ;;
esac

# Everything up to the program goes to standard error; the program gets standard output back.
exec 3>&1 1>&2
install_missing "${KELTRA_BUILD_PACKAGES[@]}"
# A first build here is the programs alone, which need no test packages; a folder that test.sh
# configured keeps its tests.
tests=()
[ -f "$KELTRA_SOURCE/build/CMakeCache.txt" ] || tests=(-DKELTRA_TESTS=OFF)
configure_build "$KELTRA_SOURCE/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests[@]}"
cmake --build "$KELTRA_SOURCE/build" -j "$KELTRA_JOBS" --target keltra mordax keltra-survey

# The locations are told once the program has ended, Ctrl-C included (the trap keeps this shell
# from ending with it), on the terminal the program's screen has left.
trap ':' INT
status=0
"$KELTRA_SOURCE/build/bin/$program" "$@" 1>&3 3>&- || status=$?
trap - INT
bin="$KELTRA_SOURCE/build/bin"
printf 'run.sh: the programs are\n  %s\n  %s\n  %s\n(README.md, Installing, puts them on PATH)\n' \
  "$bin/keltra" "$bin/mordax" "$bin/keltra-survey"
# Ended by Ctrl-C, this shell ends so too, so that whatever runs it stops as after any Ctrl-C.
[ "$status" = 130 ] && kill -INT $$
exit "$status"
