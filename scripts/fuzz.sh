#!/usr/bin/env bash
# Builds the message readers' fuzz target with clang and runs it (default 60 seconds).
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_TO_RUN="${1:-60}"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVARNOK_BUILD_FUZZERS=ON \
  -DVARNOK_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target fuzz_messages
work=$(mktemp -d)
cp fuzz/corpus/messages/* "$work"/
build-fuzz/fuzz/fuzz_messages -max_total_time="$SECONDS_TO_RUN" -max_len=512 "$work"
rm -rf "$work"
