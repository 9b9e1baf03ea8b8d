#!/usr/bin/env bash
# Starts the web service and, when it is built, the game server, together on SQLite in one data
# folder; Ctrl-C (or SIGTERM) stops both.
# Usage: scripts/serve.sh [DATA_DIR, default ./serve-data] [extra varnok-web options...]
# Ports: VARNOK_WEB_PORT (8080) and VARNOK_SERVER_PORT (9933). Keys: the data folder's
# token.key and service.key are made once (random, readable by the owner only) unless
# VARNOK_TOKEN_KEY / VARNOK_SERVICE_KEY are set.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${VARNOK_BUILD_DIR:-build}"
DATA_DIR="${1:-serve-data}"
shift || true
WEB="$BUILD_DIR/src/app/varnok-web"
SERVER="$BUILD_DIR/src/app/varnok-server"
if [ ! -x "$WEB" ]; then
  scripts/install-deps.sh
  scripts/build.sh
fi
mkdir -p "$DATA_DIR"
umask 077
for key in token service; do
  if [ ! -s "$DATA_DIR/$key.key" ]; then head -c 48 /dev/urandom | base64 | tr -d '\n=' > "$DATA_DIR/$key.key"; fi
done
[ -f "$DATA_DIR/properties.json" ] || echo '{"timelimit":31}' > "$DATA_DIR/properties.json"

key_args=()
[ -n "${VARNOK_TOKEN_KEY:-}" ] || key_args+=(--token-key-file "$DATA_DIR/token.key")
[ -n "${VARNOK_SERVICE_KEY:-}" ] || key_args+=(--service-key-file "$DATA_DIR/service.key")

pids=()
stop() {
  trap - INT TERM EXIT
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap stop INT TERM EXIT

"$WEB" --port "${VARNOK_WEB_PORT:-8080}" --data-dir "$DATA_DIR" "${key_args[@]}" "$@" &
pids+=($!)
if [ -x "$SERVER" ]; then
  "$SERVER" --port "${VARNOK_SERVER_PORT:-9933}" --data-dir "$DATA_DIR" "${key_args[@]}" \
    --web "http://127.0.0.1:${VARNOK_WEB_PORT:-8080}" &
  pids+=($!)
else
  echo "serve.sh: $SERVER is not built (the game server); only the web service runs."
fi
# Either one ending ends both.
wait -n "${pids[@]}" || true
stop
