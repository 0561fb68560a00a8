#!/usr/bin/env bash
# Sets up, builds and starts the program from the local install tree.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/setup.sh"
bash "$here/scripts/build.sh"
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi  # Chromium refuses its sandbox as root
exec "$here/install/bin/corvane" "$@"
