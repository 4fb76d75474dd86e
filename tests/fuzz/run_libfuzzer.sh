#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer) in a
# build folder of their own and runs them side by side for a bounded time each. Everything the run
# writes stays in that folder: an input that breaks a rule is kept in BUILD_DIR/artifacts/<target>/,
# and the script prints the command that copies it to tests/fuzz/regressions/<target>/, from where
# the regression test (tests/fuzz/regressions_test.cc) replays it in every build.
#   run_libfuzzer.sh SOURCE_DIR BUILD_DIR SECONDS TARGET ...
# Exits 77 (skipped) when clang or its fuzzer runtime is missing.
set -euo pipefail
src="$1" build="$2" seconds="$3"
shift 3
targets=("$@")

clangxx="$(command -v clang++-14 || command -v clang++ || true)"
if [ -z "$clangxx" ]; then
  echo "SKIP: no clang++ (the random-input driver fuzzes the readers instead)"
  exit 77
fi
mkdir -p "$build"
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
    "$clangxx" -x c++ -fsanitize=fuzzer,address,undefined - -o "$build/probe" 2>"$build/probe.log"; then
  echo "SKIP: $clangxx cannot link -fsanitize=fuzzer (libclang-rt-14-dev missing?)"
  exit 77
fi

generator=(); command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$src" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$clangxx" -DKELTRA_FUZZ=ON -DKELTRA_WERROR=ON >"$build/configure.log" ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j 4 --target "${targets[@]/#/fuzz-}" >"$build/build.log" ||
  { tail -50 "$build/build.log"; exit 1; }

for t in "${targets[@]}"; do
  # Inputs libFuzzer finds go to a scratch corpus; the seeds in the source tree stay as they are.
  rm -rf "$build/work/$t" "$build/artifacts/$t"
  mkdir -p "$build/work/$t" "$build/artifacts/$t"
  # Seed folders that git holds no file of do not exist in a fresh clone; libFuzzer stops on those.
  seeds=()
  for dir in "$src/tests/fuzz/corpus/$t" "$src/tests/fuzz/regressions/$t"; do
    [ -d "$dir" ] && seeds+=("$dir")
  done
  (
    set +e
    "$build/bin/fuzz-$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$t/" \
      "$build/work/$t" "${seeds[@]}" \
      >"$build/$t.log" 2>&1
    echo $? >"$build/$t.rc"
  ) &
done
wait

status=0
for t in "${targets[@]}"; do
  runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$build/$t.log" | tail -1)"
  rc="$(cat "$build/$t.rc")"
  printf '%-20s %10s executions in %s s (exit %s)\n' "$t" "${runs:-?}" "$seconds" "$rc"
  if [ "$rc" != 0 ]; then
    status=1
    tail -40 "$build/$t.log"
    for found in "$build/artifacts/$t"/*; do
      [ -e "$found" ] || continue
      echo "found $found; to replay it in every build once mended:"
      echo "  mkdir -p '$src/tests/fuzz/regressions/$t' && cp '$found' '$src/tests/fuzz/regressions/$t/'"
    done
  fi
done
exit $status
