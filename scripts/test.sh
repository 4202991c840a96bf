#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (CTest).
# Extra arguments go to ctest, e.g. scripts/test.sh -R Cipher
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DUETTO_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
