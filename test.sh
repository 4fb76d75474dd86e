#!/usr/bin/env bash
# Installs what the build and the tests need, builds everything and runs every test: first the
# normal build (which the tmux tests drive as build/bin/keltra and build/bin/mordax), then the same
# suite under AddressSanitizer and UndefinedBehaviorSanitizer, then the engine's tests with the
# resistivity transform's scalar path (the one built without SSE2).
set -euo pipefail
source "$(dirname "$0")/scripts/packages.sh"
cd "$KELTRA_SOURCE"
install_missing "${KELTRA_BUILD_PACKAGES[@]}" "${KELTRA_TEST_PACKAGES[@]}"
configure_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$KELTRA_JOBS"
ctest --test-dir build --output-on-failure -j "$KELTRA_JOBS"
configure_build build-san -DCMAKE_BUILD_TYPE=Debug -DKELTRA_SANITIZE=ON
cmake --build build-san -j "$KELTRA_JOBS"
ctest --test-dir build-san --output-on-failure -j "$KELTRA_JOBS"
configure_build build-scalar -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELTRA_SCALAR_TRANSFORM=ON
cmake --build build-scalar -j "$KELTRA_JOBS" --target engine-tests
ctest --test-dir build-scalar --output-on-failure -R '^engine-tests$'
