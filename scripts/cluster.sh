#!/usr/bin/env bash
# A local cluster on the loopback: three nats-servers with JetStream (routed to each other, their
# stores in a temporary folder) and N game-server nodes sharing them. Prints one line per game
# node, "node ID HOST:PORT pid PID", then "ready", and stays in the foreground; SIGTERM or Ctrl-C
# stops every process it started and removes the folder.
# Usage: scripts/cluster.sh N [varnok-server options...]   (e.g. --threads 4 --logins-per-minute 100000)
# VARNOK_BUILD_DIR: the build folder (build); VARNOK_CLUSTER_KEEP=1 keeps the folder (logs).
set -euo pipefail
cd "$(dirname "$0")/.."
nodes="${1:-}"
if ! [[ "$nodes" =~ ^[0-9]+$ ]] || [ "$nodes" -lt 1 ] || [ "$nodes" -gt 64 ]; then
  echo "usage: scripts/cluster.sh N [varnok-server options...]  (N game nodes, 1 to 64)" >&2
  exit 2
fi
shift
SERVER="${VARNOK_BUILD_DIR:-build}/src/app/varnok-server"
[ -x "$SERVER" ] || { echo "cluster.sh: $SERVER is not built (scripts/build.sh)" >&2; exit 2; }
command -v nats-server >/dev/null || { echo "cluster.sh: nats-server is not installed (scripts/install-deps.sh)" >&2; exit 2; }

folder="$(mktemp -d "${TMPDIR:-/tmp}/varnok-cluster.XXXXXX")"
nats_pids=()
node_pids=()
stopping=0

stop_all() {
  [ "$stopping" = 1 ] && return
  stopping=1
  # The game nodes first, so they leave the cluster while NATS is still there.
  for pid in "${node_pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${node_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  for pid in "${nats_pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${nats_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  if [ "${VARNOK_CLUSTER_KEEP:-0}" = 1 ]; then echo "logs in $folder" >&2; else rm -rf "$folder"; fi
}
trap 'stop_all; echo stopped; exit 0' TERM INT
trap 'stop_all' EXIT

# A port no socket uses and this script has not handed out, below the range the kernel hands
# to outgoing connections (those could take it before a server binds it).
low=$(cut -f1 /proc/sys/net/ipv4/ip_local_port_range 2>/dev/null || echo 32768)
[ "$low" -gt 12000 ] 2>/dev/null || low=32768
used=" "
free_port() {
  local p
  while :; do
    p=$((10000 + RANDOM % (low - 10000)))
    case "$used" in *" $p "*) continue ;; esac
    if command -v ss >/dev/null && [ -n "$(ss -Htan "( sport = :$p )" 2>/dev/null)" ]; then continue; fi
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then
      used+="$p "
      echo "$p"
      return
    fi
  done
}

declare -a client_ports route_ports monitor_ports
start_nats() {
  nats_pids=()
  for i in 0 1 2; do
    client_ports[i]=$(free_port)
    route_ports[i]=$(free_port)
    monitor_ports[i]=$(free_port)
  done
  urls="nats://127.0.0.1:${client_ports[0]},nats://127.0.0.1:${client_ports[1]},nats://127.0.0.1:${client_ports[2]}"
  for i in 0 1 2; do
    routes=""
    for j in 0 1 2; do
      [ "$j" = "$i" ] && continue
      routes+="${routes:+,}nats://127.0.0.1:${route_ports[j]}"
    done
    rm -rf "$folder/nats$i"
    mkdir -p "$folder/nats$i"
    nats-server -js -a 127.0.0.1 -p "${client_ports[i]}" -m "${monitor_ports[i]}" -sd "$folder/nats$i" \
      --server_name "nats$i" --cluster_name varnok --cluster "nats://127.0.0.1:${route_ports[i]}" \
      --routes "$routes" -l "$folder/nats$i/nats.log" &
    nats_pids+=($!)
  done
  # JetStream in a cluster answers once its servers have chosen a leader.
  local ready
  for _ in $(seq 1 300); do
    ready=0
    for i in 0 1 2; do
      # A server that could not bind its ports has ended: start the three again elsewhere.
      kill -0 "${nats_pids[i]}" 2>/dev/null || return 1
      if curl -fs "http://127.0.0.1:${monitor_ports[i]}/healthz" 2>/dev/null | grep -q '"ok"'; then
        ready=$((ready + 1))
      fi
    done
    [ "$ready" = 3 ] && return 0
    sleep 0.1
  done
  return 1
}
nats_up=0
for attempt in 1 2 3; do
  if start_nats; then nats_up=1; break; fi
  for pid in "${nats_pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${nats_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
done
if [ "$nats_up" != 1 ]; then
  echo "cluster.sh: the NATS servers did not become ready (logs in $folder)" >&2
  VARNOK_CLUSTER_KEEP=1
  exit 1
fi

for k in $(seq 1 "$nodes"); do
  id="node$k"
  mkdir -p "$folder/$id"
  up=0
  for attempt in 1 2 3; do
    port=$(free_port)
    "$SERVER" --port "$port" --nats "$urls" --node-id "$id" --advertise "127.0.0.1:$port" \
      --data-dir "$folder/$id" "$@" 2>"$folder/$id/server.log" &
    pid=$!
    for _ in $(seq 1 300); do
      if grep -q "listening on port" "$folder/$id/server.log" 2>/dev/null; then up=1; break; fi
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.05
    done
    [ "$up" = 1 ] && break
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    # A port taken meanwhile is tried again elsewhere; anything else is said.
    grep -q "cannot listen" "$folder/$id/server.log" || break
  done
  if [ "$up" != 1 ]; then
    echo "cluster.sh: node $id did not start:" >&2
    cat "$folder/$id/server.log" >&2 || true
    exit 1
  fi
  node_pids+=($pid)
  echo "node $id 127.0.0.1:$port pid $pid"
done
echo "nats $urls" >&2
echo "ready"

# Waits in the foreground; a node that ends by itself is said, the others go on.
while :; do
  wait -n "${node_pids[@]}" 2>/dev/null || true
  [ "$stopping" = 1 ] && break
  alive=0
  for pid in "${node_pids[@]}"; do kill -0 "$pid" 2>/dev/null && alive=$((alive + 1)); done
  if [ "$alive" = 0 ]; then
    echo "cluster.sh: every game node has ended" >&2
    exit 1
  fi
  sleep 0.2
done
