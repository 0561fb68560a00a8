#!/usr/bin/env bash
# Builds a copy of the program and its tests with AddressSanitizer and UndefinedBehaviorSanitizer
# (float-cast-overflow included) into build-san/ and runs every test there (the benchmarks once,
# briefly, as CTest does), each through scripts/sanitizers-prova.sh. Every report ends its test,
# leaks included, also a report of a program the test starts (written to files that
# scripts/sanitizers-prova.sh reads, UBSan's too), and a test that starts the program reads how it
# ended. Let through:
# - the sized-delete mismatches made inside the system's Qt WebEngine, which is not built with the
#   sanitizer (cmake/CancellazioniDimensionate.cpp, in every program of the copy): the check stays
#   on for the program's own deletes and the other libraries';
# - UBSan's vptr check in the data windows' accessibility factory alone, which Qt asks about
#   WebEngine's objects built without RTTI (formframe/CMakeLists.txt);
# - the leaks of what Qt WebEngine, fontconfig, udev and D-Bus allocate on their own behalf and
#   keep to the end of a process on purpose, listed in scripts/sanitizers-leaks.supp and sorted by
#   scripts/sanitizers-perdite.py by the whole stack of the allocation (a leak of what the program
#   allocated, asked a library for, or had another library allocate in a handler, is reported). No
#   shared library is unloaded in these programs (cmake/SenzaScaricamento.cpp), so that what a
#   library keeps stays reachable.
# At the end: the leaks let through, by library (those whose stack ends inside it apart).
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
export LSAN_OPTIONS="print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# -Wmaybe-uninitialized: GCC's false alarms on instrumented code (the normal build keeps it).
checks="address,undefined,float-cast-overflow"
flags="-fsanitize=$checks -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer -Wno-maybe-uninitialized"
cmake -S . -B build-san -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$checks" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=$checks" \
  -DCORVANE_SANITIZERS=ON -DCORVANE_WERROR=OFF "${launcher[@]}" >/dev/null
# The leaks let through, written by each test's run (scripts/sanitizers-prova.sh).
export CORVANE_PERDITE_SOPPRESSE="$here/build-san/perdite-soppresse.tsv"
rm -f "$CORVANE_PERDITE_SOPPRESSE"
cmake --build build-san -j "$jobs"
cd build-san
rm -f "$CORVANE_PERDITE_SOPPRESSE"  # the listings of the build's test discovery are not counted
esito=0
ctest --output-on-failure -j "$jobs" --timeout 900 --output-junit "$here/build-san/ctest-risultati.xml" || esito=$?
# The skips listed with their reasons, as the test run lists them; the bounded-memory reading
# is measured only without AddressSanitizer, whose quarantine and padding it would count.
CORVANE_SALTI_AMMESSI="${CORVANE_SALTI_AMMESSI:-} LetturaLimitata.UnaIstanzaGrandeSiLeggeInMemoriaLimitataDallaSuaDimensione" \
  python3 "$here/scripts/salti.py" "$here/build-san/ctest-risultati.xml" "$here/tests/salti-attesi.txt" || esito=1
if [ -s "$CORVANE_PERDITE_SOPPRESSE" ]; then
  awk -F'\t' '{ n[$1]++; b[$1] += $2; t++ } END {
      printf "sanitizers: %d perdite lasciate passare (scripts/sanitizers-leaks.supp):\n", t
      for (l in n) printf "  %-28s %6d perdite, %10d byte\n", l, n[l], b[l] }' "$CORVANE_PERDITE_SOPPRESSE"
else
  echo "sanitizers: nessuna perdita lasciata passare"
fi
exit "$esito"
