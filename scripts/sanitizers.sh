#!/usr/bin/env bash
# Builds a copy of the program and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-san/ and runs every test there. The only reports let through are the known
# allocation/deallocation mismatches inside the system's QtWebEngine library (Chromium frees
# with its own allocator what the sanitizer's operator new gave it): see scripts/asan.supp.
# Leak reports are off: the tests end with Qt's and Chromium's objects alive by design.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
jobs="$(nproc 2>/dev/null || echo 4)"
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" "${launcher[@]}" >/dev/null
cmake --build build-san -j "$jobs"
export QT_QPA_PLATFORM=offscreen
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi  # Chromium refuses its sandbox as root
export QT_LOGGING_RULES="qt.webenginecontext.debug=false"
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:halt_on_error=1:suppressions=$here/scripts/asan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd build-san
ctest --output-on-failure -j "$jobs" --timeout 900 -LE benchmark
