#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game offline against three computer players.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
BUILD_DIR="${VARNOK_BUILD_DIR:-build}"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$BUILD_DIR/src/app/varnok" "$@"
fi
# No display to open the window on: show a seeded game through the engine's text front end.
echo "No display found, so the game window cannot open. A seeded game played headless instead:"
"$BUILD_DIR/src/app/varnok-tool" simulate --scene schieber --seed 42 --games 1
echo "A seeded deal and its melds (varnok-tool):"
printf '%s\n' '{"cmd":"deal","seed":42}' \
  '{"cmd":"weis","trumpf":"a","trumpfPlayer":0,"hands":[["a06","a08","a30","a40","a50","b30","b50","c10","d40"],["a07","a10","b06","b20","c09","c30","c40","d08","d20"],["b07","b09","b40","c06","c08","d06","d09","d10","d30"],["a09","a20","b08","b10","c07","c20","c50","d07","d50"]]}' \
  | "$BUILD_DIR/src/app/varnok-tool"
