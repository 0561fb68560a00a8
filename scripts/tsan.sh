#!/usr/bin/env bash
# The threaded headless code under ThreadSanitizer: builds, with clang and -fsanitize=thread into
# build-tsan/, the test programs of the libraries that run work on threads of their own (platform/os:
# the renewals of marks and journals, the copies and reads ahead; platform/zip: the entries deflated
# ahead; platform/db: the keys derived ahead; exchange: the XBRL text read ahead) and runs every one
# of their tests through CTest. Any report fails the run, also one of a program a test starts: the
# reports go to files of build-tsan/rapporti-tsan/, which the script shows at the end. The system's
# Qt is not built with the sanitizer, so the threaded code waits and locks with the standard
# library's (std::mutex, std::condition_variable), whose hand-over ThreadSanitizer sees; the few
# reports inside the system's libraries that it cannot judge are listed, each with its reason, in
# scripts/tsan.supp.
#     JOBS=n bash scripts/tsan.sh [program ...]    (default: every program below; JOBS: every core)
# Takes about 15 minutes with JOBS=3 from an empty ccache (build 13, tests 1).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
bash "$here/scripts/setup.sh"
jobs="${JOBS:-$(nproc 2>/dev/null || echo 4)}"
build="$here/build-tsan"
programmi=("$@")
[ ${#programmi[@]} -gt 0 ] ||
  programmi=(test_platform_os test_platform_zip test_platform_db test_exchange_LetturaLimitataTest
    test_exchange_CaricamentoXbrlTest)
for s in clang clang++; do command -v "$s" >/dev/null || { echo "tsan: manca $s (bash scripts/setup.sh)" >&2; exit 2; }; done
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
export QT_QPA_PLATFORM=offscreen
export QT_LOGGING_RULES="qt.webenginecontext.debug=false"
rapporti="$build/rapporti-tsan"
rm -rf "$rapporti"
mkdir -p "$rapporti"
# The build runs programs too (the shipped documents packed, the tests listed): their reports count.
export TSAN_OPTIONS="halt_on_error=0:second_deadlock_stack=1:history_size=4:log_path=$rapporti/tsan"
TSAN_OPTIONS+=":suppressions=$here/scripts/tsan.supp"
flags="-fsanitize=thread -fno-omit-frame-pointer"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=thread" \
  -DCORVANE_WERROR=OFF -DCORVANE_TESTS=ON -DCORVANE_TSAN=ON "${launcher[@]}" >/dev/null
inizio=$SECONDS
if ! cmake --build "$build" -j "$jobs" --target "${programmi[@]}" >"$build/build.log" 2>&1; then
  echo "tsan: COMPILAZIONE FALLITA (log in $build/build.log):" >&2
  grep -E 'error|FAILED' "$build/build.log" | head -20 >&2
  exit 1
fi
echo "tsan: compilazione in $(((SECONDS - inizio) / 60)) minuti"
# The tests of the programs built (CTest lists the others as not built).
inizio=$SECONDS
cd "$build"
regex="$(ctest --show-only=json-v1 | python3 -c '
import json, os, re, sys
programmi = set(sys.argv[1:])
nomi = [t["name"] for t in json.load(sys.stdin)["tests"]
        if any(os.path.basename(c) in programmi for c in t.get("command", []))]
print("|".join("^%s$" % re.escape(n) for n in nomi))' "${programmi[@]}")"
[ -n "$regex" ] || { echo "tsan: nessun test trovato per ${programmi[*]}" >&2; exit 1; }
esito=0
ctest --output-on-failure -j "$jobs" --timeout 900 -R "$regex" || esito=$?
echo "tsan: test in $(((SECONDS - inizio) / 60)) minuti"
mapfile -t trovati < <(find "$rapporti" -type f | sort)
if [ ${#trovati[@]} -gt 0 ]; then
  for f in "${trovati[@]}"; do echo "== $f"; cat "$f"; done >&2
  echo "tsan: ${#trovati[@]} processi con rapporti di ThreadSanitizer (in $rapporti)" >&2
  esito=1
else
  echo "tsan: nessun rapporto di ThreadSanitizer"
fi
exit "$esito"
