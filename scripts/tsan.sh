#!/usr/bin/env bash
# Builds varnok-tool with ThreadSanitizer (into build-tsan/) and plays tables on several threads:
# 200 rooms on 8 threads in each variant, and a simulate run on 8 threads. Any data race fails.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${VARNOK_TSAN_BUILD_DIR:-build-tsan}"
JOBS="${VARNOK_BUILD_JOBS:-6}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNOK_BUILD_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build "$BUILD_DIR" -j"$JOBS" --target varnok-tool
TOOL="$BUILD_DIR/src/app/varnok-tool"
export TSAN_OPTIONS="halt_on_error=1 exitcode=66 ${TSAN_OPTIONS:-}"
for scene in schieber coiffeur differenzler; do
  "$TOOL" rooms --scene "$scene" --tables 200 --jobs 8
  "$TOOL" simulate --scene "$scene" --games 200 --jobs 8 --seed 7 >/dev/null
done
echo "tsan: no data race in 200 tables on 8 threads"
