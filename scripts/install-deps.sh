#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev librsvg2-dev
  nlohmann-json3-dev libsqlite3-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-dejavu-core kdegames-card-data-kf5
  xvfb xauth
  # The online table's join and leave sounds: SDL_mixer and the freedesktop sound theme.
  libsdl2-mixer-dev sound-theme-freedesktop
  # Boost.Asio for every network layer; the web service: HTTP on Boost.Beast, TLS, Argon2id and HMAC,
  # PostgreSQL (its tests start a server).
  libboost1.81-dev libssl-dev libsodium-dev libpq-dev postgresql curl openssl
  # Many game-server nodes as one: the NATS C client; the tests start their own nats-server.
  libnats-dev nats-server
  # Only the fuzz targets (scripts/fuzz.sh) use these; the build itself needs no clang.
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
