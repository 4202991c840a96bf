#!/usr/bin/env bash
# Builds Duetto Meetings and makes its Debian package, duetto-meetings_<version>_<arch>.deb,
# in ./build (or $DUETTO_BUILD_DIR). Library dependencies are read from the binaries
# (dpkg-shlibdeps). Install it with: sudo apt-get install ./build/duetto-meetings_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DUETTO_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$@"
cd "$build"
cpack -G DEB
