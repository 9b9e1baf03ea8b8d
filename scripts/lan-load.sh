#!/usr/bin/env bash
# The full load run of local-network games: GAMES hosts (default 50), each on its own port with
# three joined seats, half of them with a device flooding its host; prints the figures.
set -euo pipefail
cd "$(dirname "$0")/.."
VARNOK_LAN_LOAD_GAMES="${1:-50}" VARNOK_LAN_LOAD_FLOOD="${2:-5}" \
  build/tests/test_net --gtest_filter='LanLoadTest.*' | grep -E '^lan-load|OK|FAILED'
