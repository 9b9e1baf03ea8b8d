#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (window tests under their own Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
BUILD_DIR="${VARNOK_BUILD_DIR:-build}"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)" "$@"
# Every reader of outside input gets a short fuzzing run on its seed corpus (clang only).
if [ "${VARNOK_SKIP_FUZZ:-0}" != 1 ] && command -v clang++ >/dev/null; then
  scripts/fuzz.sh "${VARNOK_FUZZ_SECONDS:-5}"
fi
