#!/usr/bin/env bash
# Load figures of the web service, SQLite and PostgreSQL side by side: for each backend a fresh
# varnok-web (rate limits off) and `varnok-tool web-load` with each mix; then the registration
# rate at the default Argon2id cost. PostgreSQL runs as a throw-away cluster in a temporary
# folder (as the "postgres" user when started as root).
# Usage: scripts/web-load.sh [CLIENTS, default 64] [SECONDS, default 10] [THREADS, default 8]
set -euo pipefail
cd "$(dirname "$0")/.."
CLIENTS="${1:-64}"
SECONDS_EACH="${2:-10}"
THREADS="${3:-8}"
BUILD_DIR="${VARNOK_BUILD_DIR:-build}"
WEB="$BUILD_DIR/src/app/varnok-web"
TOOL="$BUILD_DIR/src/app/varnok-tool"
PG_BIN=/usr/lib/postgresql/15/bin
work=$(mktemp -d /tmp/varnok-web-load-XXXXXX)
web_pid=""
pg_started=""
as_pg=()
if [ "$(id -u)" -eq 0 ]; then as_pg=(runuser -u postgres --); chown postgres "$work"; fi
cleanup() {
  if [ -n "$web_pid" ]; then kill -TERM "$web_pid" 2>/dev/null || true; wait "$web_pid" 2>/dev/null || true; fi
  if [ -n "$pg_started" ]; then "${as_pg[@]}" "$PG_BIN/pg_ctl" -D "$work/pg" -m fast -w stop >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

start_web() {  # DATA_DIR DATABASE [extra options]
  local dir="$1" database="$2"
  shift 2
  mkdir -p "$dir"
  "$WEB" --port 0 --data-dir "$dir" --database "$database" --threads "$THREADS" \
    --rate-per-address 0 --rate-per-account 0 --rate-sign-in 0 "$@" >"$dir/web.out" 2>"$dir/web.err" &
  web_pid=$!
  for _ in $(seq 100); do
    port=$(sed -n 's/.*listening on http:\/\/[^ ]*:\([0-9]*\).*/\1/p' "$dir/web.out")
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  echo "varnok-web did not start:"; cat "$dir/web.err"; exit 1
}
stop_web() { kill -TERM "$web_pid"; wait "$web_pid" || true; web_pid=""; }

run_mixes() {  # LABEL
  for mix in posts reads mixed; do
    printf '%-10s %-6s ' "$1" "$mix"
    "$TOOL" web-load --url "http://127.0.0.1:$port" --clients "$CLIENTS" --seconds "$SECONDS_EACH" --mix "$mix"
  done
}

start_web "$work/sqlite" "sqlite:$work/sqlite/web.sqlite"
run_mixes sqlite
stop_web

"${as_pg[@]}" "$PG_BIN/initdb" -D "$work/pg" -A trust -U varnok -E UTF8 >/dev/null
pg_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"${as_pg[@]}" "$PG_BIN/pg_ctl" -D "$work/pg" -l "$work/pg.log" -w \
  -o "-p $pg_port -k $work -c listen_addresses=127.0.0.1 -c max_connections=200 -c shared_buffers=256MB" start >/dev/null
pg_started=1
start_web "$work/postgres" "postgresql://varnok@127.0.0.1:$pg_port/postgres"
run_mixes postgresql
stop_web

# Registration: Argon2id at the service's default cost (libsodium's interactive limits).
start_web "$work/register" "sqlite:$work/register/web.sqlite"
printf '%-10s %-6s ' sqlite register
"$TOOL" web-load --url "http://127.0.0.1:$port" --clients "$CLIENTS" --seconds "$SECONDS_EACH" --mix register
stop_web
