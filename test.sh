#!/usr/bin/env bash
# Builds everything and runs every test: first the normal build (which the tmux tests drive as
# build/bin/keltra and build/bin/mordax), then the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the engine's tests with the resistivity transform's scalar path
# (the one built without SSE2).
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELTRA_SANITIZE=ON >/dev/null
cmake --build build-san -j "$jobs"
ctest --test-dir build-san --output-on-failure -j "$jobs"
cmake -S . -B build-scalar -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELTRA_SCALAR_TRANSFORM=ON >/dev/null
cmake --build build-scalar -j "$jobs" --target engine-tests
ctest --test-dir build-scalar --output-on-failure -R '^engine-tests$'
