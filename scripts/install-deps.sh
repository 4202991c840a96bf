#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Duetto Meetings need.
# Does nothing when they are all present; otherwise installs only the missing ones.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev libgl-dev
  libfreetype-dev libfontconfig-dev libharfbuzz-dev libcairo2-dev
  zlib1g-dev libisal-dev libjpeg-dev libcurl4-openssl-dev libicu-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation2 fonts-noto-core fonts-noto-cjk
  poppler-utils qpdf libreoffice-writer-nogui pandoc
  xvfb xauth xdg-utils
  librsvg2-bin dpkg-dev fakeroot desktop-file-utils appstream lintian man-db
)

# Node and npm run the Markdown readers the agenda tests use (tests/agenda/markdown_readers);
# a node already on the machine, from any source, is kept.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  packages+=(nodejs npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg -s "$p" >/dev/null 2>&1 || ! dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The Markdown readers, at the versions package-lock.json names, installed again when it changes.
readers="$(cd "$(dirname "$0")/.." && pwd)/tests/agenda/markdown_readers"
if [ ! -f "$readers/node_modules/.package-lock.json" ] ||
  [ "$readers/package-lock.json" -nt "$readers/node_modules/.package-lock.json" ]; then
  echo "Installing the Markdown readers in $readers"
  (cd "$readers" && npm ci --no-audit --no-fund --loglevel=error)
fi
