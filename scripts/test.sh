#!/usr/bin/env bash
# Builds everything and runs every test: plain, under the sanitizers, the
# fuzzers briefly and the benchmarks briefly. Installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
tarvex_install_packages

JOBS=${JOBS:-$(nproc)}
FUZZ_SECONDS=${FUZZ_SECONDS:-20}
passed=0
failed=0

run_ctest() {
  local preset=$1 log
  log=$(mktemp)
  if ctest --preset "$preset" -j "$JOBS" 2>&1 | tee "$log"; then :; fi
  local p f
  p=$(grep -oE '[0-9]+ tests? passed|tests passed' "$log" | head -1 | grep -oE '^[0-9]+' || true)
  if line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log"); then
    f=$(echo "$line" | sed -E 's/.*tests passed, ([0-9]+) tests failed out of ([0-9]+).*/\1/')
    t=$(echo "$line" | sed -E 's/.*tests failed out of ([0-9]+).*/\1/')
    passed=$((passed + t - f))
    failed=$((failed + f))
  else
    failed=$((failed + 1))
  fi
  rm -f "$log"
}

for preset in dev asan tsan; do
  echo "=== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$JOBS"
  echo "=== $preset: tests"
  run_ctest "$preset"
done

echo "=== fuzzers (${FUZZ_SECONDS}s each)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$JOBS"
# Each fuzzer is one process on one core: they run side by side, JOBS at a
# time, each for FUZZ_SECONDS.
run_fuzzer() {
  local fuzzer=$1 name corpus artifacts
  name=$(basename "$fuzzer")
  corpus=build/fuzz/corpus/$name
  # Whatever a fuzzer leaves (crash-, slow-unit-, timeout- files) lands here,
  # never in the work tree; inputs up to 64 KiB reach size and depth faults.
  # An input that runs for a minute is a hang: it fails the step at once
  # instead of after libFuzzer's default twenty minutes.
  artifacts=build/fuzz/artifacts/$name
  mkdir -p "$corpus" "$artifacts"
  local seeds=()
  [[ -d fuzz/seeds/$name ]] && seeds+=("fuzz/seeds/$name")
  if "$fuzzer" -max_total_time="$FUZZ_SECONDS" -timeout=60 -max_len=65536 -artifact_prefix="$artifacts/" -print_final_stats=0 \
      "$corpus" "${seeds[@]}" >"build/fuzz/$name.log" 2>&1; then
    echo clean >"build/fuzz/$name.result"
  else
    echo FAILED >"build/fuzz/$name.result"
  fi
}
fuzzers=()
for fuzzer in build/fuzz/fuzz/fuzz_*; do
  [[ -x $fuzzer ]] && fuzzers+=("$fuzzer")
done
rm -f build/fuzz/*.result
for fuzzer in "${fuzzers[@]}"; do
  while (($(jobs -rp | wc -l) >= JOBS)); do wait -n || true; done
  run_fuzzer "$fuzzer" &
done
wait
for fuzzer in "${fuzzers[@]}"; do
  name=$(basename "$fuzzer")
  if [[ $(cat "build/fuzz/$name.result" 2>/dev/null) == clean ]]; then
    echo "$name: clean"
    passed=$((passed + 1))
  else
    echo "$name: FAILED"; tail -40 "build/fuzz/$name.log"
    failed=$((failed + 1))
  fi
done

echo "=== release build and benchmarks (brief)"
# Only the benchmarks run here: the tests were built and run above.
cmake --preset release -DTARVEX_BUILD_TESTS=OFF >/dev/null
cmake --build --preset release -j "$JOBS"
for bench in build/release/bench/bench_*; do
  [[ -x $bench ]] || continue
  err="build/release/$(basename "$bench").err"
  json="build/release/$(basename "$bench").json"
  if "$bench" --benchmark_min_time=0.01 --benchmark_out="$json" --benchmark_out_format=json >/dev/null 2>"$err"; then
    # The per-byte readers: the CPU time per byte at 8 times the input over
    # that at 1 stays below 3, or a reader's cost grows faster than its input.
    if python3 scripts/bench_ratios.py "$json"; then
      echo "$(basename "$bench"): ran"
    else
      echo "$(basename "$bench"): FAILED (per-byte ratio)"
      failed=$((failed + 1))
    fi
  else
    echo "$(basename "$bench"): FAILED"; cat "$err"
    failed=$((failed + 1))
  fi
done

for extra in scripts/test.d/*.sh; do
  [[ -e $extra ]] || continue
  echo "=== $(basename "$extra")"
  if bash "$extra"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done

echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
