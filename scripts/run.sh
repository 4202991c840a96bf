#!/usr/bin/env bash
# Installs what is missing, builds, and starts Duetto Meetings.
# The program keeps its data files beside its executable, in build/app/ui/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
exec "${DUETTO_BUILD_DIR:-$root/build}/app/ui/duetto-meetings" "$@"
