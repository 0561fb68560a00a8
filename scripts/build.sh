#!/usr/bin/env bash
# Configures and builds into build/ and installs into install/ (the local install tree).
# Warnings are errors unless CORVANE_WERROR=OFF.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 4)}"
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
  -DCMAKE_INSTALL_PREFIX="$here/install" -DCORVANE_WERROR="${CORVANE_WERROR:-ON}" "${launcher[@]}" "$@"
cmake --build build -j "$jobs"
cmake --install build >/dev/null
