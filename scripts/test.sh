#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (CTest).
# Extra arguments go to ctest, e.g. scripts/test.sh -R Cipher. The test of reproducible packages
# (two more full builds) runs only in a build configured with -DDUETTO_TEST_REPRODUCIBLE=ON:
# DUETTO_BUILD_DIR=build-repro scripts/build.sh -DDUETTO_TEST_REPRODUCIBLE=ON, then
# ctest --test-dir build-repro -L reproducible.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DUETTO_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"
