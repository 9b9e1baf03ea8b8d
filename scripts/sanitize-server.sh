#!/usr/bin/env bash
# Builds the server, its client library, the tool and the server tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into their own build folder and runs the server tests there.
# Usage: scripts/sanitize-server.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${VARNOK_SANITIZE_BUILD_DIR:-build-sanitize}"
FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="$FLAGS" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$BUILD_DIR" -j"${VARNOK_JOBS:-6}" --target test_server varnok-server varnok-tool
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir "$BUILD_DIR" -R '^(Wire|Token|ServerTest|Variants/WholeGameTest)' -j"${VARNOK_JOBS:-6}" \
  --output-on-failure "$@"
