#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game offline against three computer players.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
BUILD_DIR="${VARNOK_BUILD_DIR:-build}"
if [ -x "$BUILD_DIR/src/app/varnok" ]; then
  exec "$BUILD_DIR/src/app/varnok" "$@"
fi
# Without the game window: a short seeded demo through the engine's text front end.
echo "A seeded deal and its melds (varnok-tool):"
printf '%s\n' '{"cmd":"deal","seed":42}' \
  '{"cmd":"weis","trumpf":"d","trumpfPlayer":0,"hands":[["a06","a20","b06","b10","c20","d09","d10","d40","d50"],["a07","a09","a40","b07","b08","b50","c09","c50","d30"],["a08","a10","a30","a50","b30","c07","d07","d08","d20"],["b09","b20","b40","c06","c08","c10","c30","c40","d06"]]}' \
  | "$BUILD_DIR/src/app/varnok-tool"
