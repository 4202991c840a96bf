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

missing=()
for p in "${packages[@]}"; do
  if ! dpkg -s "$p" >/dev/null 2>&1 || ! dpkg -s "$p" 2>/dev/null | grep -q '^Status: install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
