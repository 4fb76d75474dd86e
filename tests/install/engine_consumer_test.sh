#!/usr/bin/env bash
# The engine from another project, both ways: installed by `cmake --install BUILD --component
# engine` and found by find_package(KeltraEngine), and taken in from the source tree by
# add_subdirectory. The outside program (engine_consumer/) must build, link nothing but the engine
# and the C++ runtime, and interpret a curve to a sensible model; the engine's examples build on
# the installed headers alone (keltra/detail/ is not installed) and run.
#   engine_consumer_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
source_dir="$(cd "$2" && pwd)"
consumer="$source_dir/tests/install/engine_consumer"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

check_program() {  # the program's output and what it links
  local program="$1" how="$2" output
  output="$("$program")" || fail "$how: the program failed: $output"
  # A two-layer curve, 100 ohm-m over 20: the model must say so, with every progress event.
  [[ "$output" =~ layers\ [0-9]+\ top\ ([0-9.]+)\ bottom\ ([0-9.]+)\ rms\ ([0-9.]+)\ events\ ([0-9]+) ]] ||
    fail "$how: unexpected output: $output"
  awk -v top="${BASH_REMATCH[1]}" -v bottom="${BASH_REMATCH[2]}" -v rms="${BASH_REMATCH[3]}" \
    -v events="${BASH_REMATCH[4]}" \
    'BEGIN { exit !(top > 60 && bottom < 35 && rms < 5 && events >= 4) }' || fail "$how: $output"
  grep -q '^refused: spacings\[0\] = 0: must be a positive number' <<<"$output" || fail "$how: no refusal in words: $output"
  local libraries
  libraries="$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' |
    grep -Ev '^(libstdc\+\+|libm|libgcc_s|libc)\.so' || true)"
  [ -z "$libraries" ] || fail "$how: links more than the engine: $libraries"
}

cmake --install "$build" --component engine --prefix "$work/prefix" >"$work/install.log" ||
  { cat "$work/install.log"; fail "cmake --install --component engine"; }
[ -f "$work/prefix/include/keltra/engine.h" ] || fail "no keltra/engine.h installed"
[ -f "$work/prefix/include/keltra/export.h" ] || fail "no keltra/export.h installed"
[ ! -e "$work/prefix/include/keltra/detail" ] || fail "the private headers keltra/detail/ are installed"
[ ! -e "$work/prefix/bin" ] || fail "the engine's component installs programs too"
cmake -S "$consumer" -B "$work/found" "${generator[@]}" -DCMAKE_PREFIX_PATH="$work/prefix" \
  >"$work/found.log" 2>&1 || { cat "$work/found.log"; fail "find_package(KeltraEngine)"; }
cmake --build "$work/found" >>"$work/found.log" 2>&1 || { cat "$work/found.log"; fail "build, installed"; }
check_program "$work/found/interpret-curve" "installed"
# The engine's examples build on the installed public headers alone, and run.
cmake -S "$source_dir/engine/examples" -B "$work/examples" "${generator[@]}" \
  -DCMAKE_PREFIX_PATH="$work/prefix" >"$work/examples.log" 2>&1 &&
  cmake --build "$work/examples" -j 4 >>"$work/examples.log" 2>&1 ||
  { cat "$work/examples.log"; fail "the examples on the installed engine"; }
for example in "$work"/examples/keltra-example-*; do
  "$example" >/dev/null || fail "installed: $(basename "$example") failed"
done

cmake -S "$consumer" -B "$work/taken-in" "${generator[@]}" -DKELTRA_SOURCE="$source_dir" \
  >"$work/taken-in.log" 2>&1 || { cat "$work/taken-in.log"; fail "add_subdirectory"; }
cmake --build "$work/taken-in" -j 4 >>"$work/taken-in.log" 2>&1 ||
  { cat "$work/taken-in.log"; fail "build, taken in"; }
check_program "$work/taken-in/interpret-curve" "taken in"
# Taken in, only the engine is built: none of the programs and none of their libraries.
[ ! -e "$work/taken-in/keltra/bin/keltra" ] || fail "taken in, the programs were built too"
echo "PASS"
