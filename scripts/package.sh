#!/usr/bin/env bash
# Builds Duetto Meetings and makes its Debian package, duetto-meetings_<version>-1_<arch>.deb,
# and the debug symbols, duetto-meetings-dbgsym_<version>-1_<arch>.ddeb, in ./build (or
# $DUETTO_BUILD_DIR). Library dependencies are read from the binaries (dpkg-shlibdeps).
# Install it with: sudo apt-get install ./build/duetto-meetings_*.deb
# The same commit gives the same bytes wherever it is built: every time stamp in the package
# (files, archives, the manual's dates, the compiled-in resources) is SOURCE_DATE_EPOCH, by
# default the time of the last commit.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${DUETTO_BUILD_DIR:-$root/build}
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct)
fi
export SOURCE_DATE_EPOCH
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$@"
cd "$build"
cpack -G DEB
