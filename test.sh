#!/usr/bin/env bash
# Installs what the build and the tests need, checks that the sources follow .clang-format, builds
# everything and runs every test: first the normal build (which the tmux tests drive as
# build/bin/keltra and build/bin/mordax), then the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the engine's tests with the resistivity transform's scalar path
# (the one built without SSE2), the engine as a shared library, ThreadSanitizer over the engine
# and keltra-survey's parallel runs, and last the programs alone, as a build without the tests
# makes them. The benchmarks run once each, and every skipped test is named with its reason. Warnings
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
# The engine as a shared library (soname libkeltra-engine.so.1) passes the same tests to the bit as
# the static one: its own, the screens' results and the examples.
configure_build build-shared -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_SHARED_LIBS=ON \
  -DKELTRA_WERROR=ON
cmake --build build-shared -j "$KELTRA_JOBS" --target engine-tests engine-results-tests \
  keltra-engine-examples
readelf -d build-shared/bin/engine-tests | grep -q 'NEEDED.*libkeltra-engine\.so\.1' ||
  { echo "test.sh: engine-tests of the shared build do not link libkeltra-engine.so.1" >&2; exit 1; }
ctest --test-dir build-shared --output-on-failure -R '^(engine-tests|engine-results-tests|example-)'
# ThreadSanitizer over the engine's tests (threads sharing one response object among them) and
# keltra-survey's parallel runs, smooth and blocky, on the profile's twelve soundings.
configure_build build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELTRA_SANITIZE_THREAD=ON \
  -DKELTRA_WERROR=ON
cmake --build build-tsan -j "$KELTRA_JOBS" --target engine-tests keltra-survey survey-fixture
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
build-tsan/bin/engine-tests --gtest_brief=1
tsan_survey="$(mktemp -d)"
trap 'rm -rf "$tsan_survey"' EXIT
build-tsan/bin/survey-fixture --profile "$tsan_survey/PROFILE"
for method in smooth blocky; do
  build-tsan/bin/keltra-survey interpret "$tsan_survey/PROFILE" --method "$method" -j 8 --dry-run \
    >/dev/null
done
unset TSAN_OPTIONS
echo "ThreadSanitizer: the engine's tests and keltra-survey's parallel runs are quiet"
# Finding GoogleTest or Google Benchmark is made to fail here, so this build proves it needs neither.
configure_build build-programs -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELTRA_TESTS=OFF \
  -DKELTRA_WERROR=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
  --no-warn-unused-cli
cmake --build build-programs -j "$KELTRA_JOBS" --target keltra mordax keltra-survey
