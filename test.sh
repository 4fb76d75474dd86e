#!/usr/bin/env bash
# Installs what the build and the tests need, checks that the sources follow .clang-format, builds
# everything and runs every test: first the normal build (which the tmux tests drive as
# build/bin/keltra and build/bin/mordax), then the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the engine's tests with the resistivity transform's scalar path
# (the one built without SSE2), and last the programs alone, as a build without the tests makes
# them. The benchmarks run once each, and every skipped test is named with its reason. Warnings
# fail every build here.
set -euo pipefail
source "$(dirname "$0")/scripts/packages.sh"
cd "$KELTRA_SOURCE"
install_missing "${KELTRA_BUILD_PACKAGES[@]}" "${KELTRA_TEST_PACKAGES[@]}"
scripts/check_format.sh
configure_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELTRA_TESTS=ON -DKELTRA_WERROR=ON
cmake --build build -j "$KELTRA_JOBS"
ctest --test-dir build --output-on-failure -j "$KELTRA_JOBS"
scripts/skipped_tests.sh build
# The benchmarks give their figures when run by hand; here each runs once, briefly, so that none
# rots unseen.
[ -x build/bin/keltra-bench ] || { echo "test.sh: no benchmarks built (libbenchmark-dev missing?)" >&2; exit 1; }
build/bin/keltra-bench --benchmark_min_time=0 >build/bench.log 2>&1 ||
  { cat build/bench.log; echo "test.sh: a benchmark failed" >&2; exit 1; }
echo "benchmarks: $(grep -c '^BM_' build/bench.log) ran once each (build/bench.log)"
configure_build build-san -DCMAKE_BUILD_TYPE=Debug -DKELTRA_SANITIZE=ON -DKELTRA_WERROR=ON
cmake --build build-san -j "$KELTRA_JOBS"
ctest --test-dir build-san --output-on-failure -j "$KELTRA_JOBS"
scripts/skipped_tests.sh build-san
configure_build build-scalar -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELTRA_SCALAR_TRANSFORM=ON \
  -DKELTRA_WERROR=ON
cmake --build build-scalar -j "$KELTRA_JOBS" --target engine-tests engine-results-tests
ctest --test-dir build-scalar --output-on-failure -R '^engine-'
# Finding GoogleTest or Google Benchmark is made to fail here, so this build proves it needs neither.
configure_build build-programs -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELTRA_TESTS=OFF \
  -DKELTRA_WERROR=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  --no-warn-unused-cli
cmake --build build-programs -j "$KELTRA_JOBS" --target keltra mordax keltra-survey
