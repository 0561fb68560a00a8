#!/usr/bin/env bash
# Builds a copy of the program and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-san/ and runs every test there (the benchmarks once, briefly, as CTest does).
# Every report ends its test, leaks included. Let through:
# - the sized-delete mismatches inside the system's QtWebEngine library, which is not built with
#   the sanitizer. GCC's AddressSanitizer cannot suppress that report by library, so the check is
#   off in the programs that link Qt WebEngine (read from their links, cmake/Corvane.cmake);
#   every other check stays on in them;
# - UBSan's vptr check in the data windows' accessibility factory, which Qt asks about WebEngine's
#   objects built without RTTI (formframe/CMakeLists.txt);
# - the leaks of what Qt WebEngine, fontconfig, udev and D-Bus keep to the end of a process on
#   purpose, each with its reason in scripts/sanitizers-leaks.supp. No shared library is unloaded
#   in these programs (cmake/SenzaScaricamento.cpp), so that what a library keeps stays reachable.
# JOBS=n sets the parallel jobs (default: every core).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
bash "$here/scripts/setup.sh"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 4)}"
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
# Set before the build too: the build lists the test cases by running the test programs.
export QT_QPA_PLATFORM=offscreen
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi  # Chromium refuses its sandbox as root
export QT_LOGGING_RULES="qt.webenginecontext.debug=false"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$here/scripts/sanitizers-leaks.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# -Wmaybe-uninitialized: GCC's false alarms on instrumented code (the normal build keeps it).
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -Wno-maybe-uninitialized"
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCORVANE_SANITIZERS=ON -DCORVANE_WERROR=OFF "${launcher[@]}" >/dev/null
cmake --build build-san -j "$jobs"
cd build-san
ctest --output-on-failure -j "$jobs" --timeout 900
