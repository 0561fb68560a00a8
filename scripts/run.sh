#!/usr/bin/env bash
# Sets up, builds and starts the program from the local install tree.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/setup.sh"
# A first build makes only what the program needs (the program, its libraries and shipped data):
# the tests come with scripts/test.sh. A build folder that exists is built as it was configured.
if [ -f "$here/build/CMakeCache.txt" ]; then
  bash "$here/scripts/build.sh"
else
  bash "$here/scripts/build.sh" -DCORVANE_TESTS=OFF
fi
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi  # Chromium refuses its sandbox as root
exec "$here/install/bin/corvane" "$@"
