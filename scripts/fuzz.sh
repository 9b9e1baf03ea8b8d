#!/usr/bin/env bash
# Builds every fuzz target (fuzz/fuzz_*.cpp) with clang and runs each on a copy of its seed
# corpus (fuzz/corpus/<name without fuzz_>); a finding is kept in the build folder.
# Usage: scripts/fuzz.sh [SECONDS per target, default 60] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in fuzz/fuzz_*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
BUILD_DIR="${VARNOK_FUZZ_BUILD_DIR:-build-fuzz}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVARNOK_BUILD_FUZZERS=ON \
  -DVARNOK_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target "${targets[@]}"

status=0
for target in "${targets[@]}"; do
  work=$(mktemp -d)
  corpus="fuzz/corpus/${target#fuzz_}"
  if [ -d "$corpus" ]; then cp "$corpus"/* "$work"/; fi
  log="$BUILD_DIR/$target.log"
  if "$BUILD_DIR/fuzz/$target" -max_total_time="$SECONDS_TO_RUN" -max_len=4096 -print_final_stats=1 \
      -artifact_prefix="$BUILD_DIR/$target-" "$work" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$target: ${SECONDS_TO_RUN} s, ${runs:-?} runs, no finding"
  elif compgen -G "$BUILD_DIR/$target-*" >/dev/null; then
    echo "$target: FINDING (input kept as $BUILD_DIR/$target-*); the end of its log:"
    tail -n 40 "$log"
    status=1
  else
    # No input kept: the fuzzer itself was stopped (out of memory on a busy machine, a signal).
    echo "$target: stopped before its time without a finding; the end of its log:"
    tail -n 5 "$log"
    status=1
  fi
  rm -rf "$work"
done
exit $status
