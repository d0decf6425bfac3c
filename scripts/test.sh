#!/usr/bin/env bash
# Builds everything and runs every test: in a normal build whose warnings are
# errors, then in a build with AddressSanitizer and UndefinedBehaviorSanitizer
# (LeakSanitizer too, but for the window tests), then runs the fuzz targets
# for a while in a clang build with libFuzzer, and checks the formatting.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

jobs=$(nproc)
fuzz_seconds=${VZ_FUZZ_SECONDS:-60}
run_tests() {
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVZ_UI=ON -DBUILD_TESTING=ON "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  QT_QPA_PLATFORM=offscreen ctest --test-dir "$dir" -j"$jobs" --output-on-failure --timeout 600
}

echo "== formatting =="
git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format-14 --dry-run --Werror

echo "== tests =="
run_tests build -DVZ_WERROR=ON
echo "== tests under AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer =="
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_tests build-asan -DVZ_SANITIZE=ON -DVZ_WERROR=ON

echo "== fuzzing, ${fuzz_seconds} s a target =="
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVZ_UI=OFF \
  -DBUILD_TESTING=ON -DVZ_FUZZ=ON >/dev/null
targets=$(sed -n 's/^foreach(target \(.*\))$/\1/p' tests/fuzz/CMakeLists.txt)
# shellcheck disable=SC2086
cmake --build build-fuzz -j"$jobs" --target $targets
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in $targets; do
  corpus=tests/fuzz/corpus
  [ -d "tests/fuzz/${target%_fuzzer}_corpus" ] && corpus=tests/fuzz/${target%_fuzzer}_corpus
  mkdir -p "$work/$target"
  # New inputs go to the scratch folder; the corpus in the tree stays as it is.
  "build-fuzz/tests/fuzz/$target" -max_total_time="$fuzz_seconds" -print_final_stats=1 \
    "$work/$target" "$corpus" 2>"$work/$target.log" || { tail -n 50 "$work/$target.log"; exit 1; }
  grep -E '^stat::number_of_executed_units' "$work/$target.log" | sed "s/^/$target: /"
done
echo "All tests passed."
