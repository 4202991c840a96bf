#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (CTest).
# Extra arguments go to ctest, e.g. scripts/test.sh -R Cipher. Without arguments the test of
# reproducible packages (label "reproducible": two more full builds) is left out; run it with
# scripts/test.sh -L reproducible.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DUETTO_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "$build"
if [ $# -eq 0 ]; then set -- -LE reproducible; fi
ctest --output-on-failure --parallel "$(nproc)" "$@"
