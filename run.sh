#!/usr/bin/env bash
# Installs what the build needs, builds KELTRA, MORDAX and keltra-survey in build/ (so that
# `cmake --install build` finds all three) and starts KELTRA in this terminal, in the current
# directory. "./run.sh mordax" starts MORDAX instead; other arguments go to the program
# ("./run.sh --help").
set -euo pipefail
source "$(dirname "$0")/scripts/packages.sh"
program=keltra
case "${1:-}" in
  keltra | mordax) program="$1"; shift ;;
esac
install_missing "${KELTRA_BUILD_PACKAGES[@]}"
# A first build here is the programs alone, which need no test packages; a folder that test.sh
# configured keeps its tests.
tests=()
[ -f "$KELTRA_SOURCE/build/CMakeCache.txt" ] || tests=(-DKELTRA_TESTS=OFF)
configure_build "$KELTRA_SOURCE/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${tests[@]}"
cmake --build "$KELTRA_SOURCE/build" -j "$KELTRA_JOBS" --target keltra mordax keltra-survey
exec "$KELTRA_SOURCE/build/bin/$program" "$@"
