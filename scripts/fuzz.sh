#!/usr/bin/env bash
# The fuzzing harnesses of tests/fuzz (libFuzzer, clang, address and undefined-behaviour
# sanitizers), built into build-fuzz/.
#
#   scripts/fuzz.sh [--minuti N | --secondi S] [--paralleli K] [harness ...]
#       fuzzes each harness for N minutes (default 10), at most K at once (default 4), from the
#       saved corpus tests/fuzz/corpus/<harness> and the seeds of the tests (tests/fuzz/semi.py);
#       findings (crash-*, timeout-*, oom-*, leak-*) land in build-fuzz/reperti/<harness>/ and
#       the script fails. The working corpus is kept in build-fuzz/corpus/<harness>.
#   scripts/fuzz.sh --salva [harness ...]
#       adds to the saved corpus the seeds and the inputs of the working corpus that reach code
#       the saved corpus does not (a minimising merge), to keep them as regression inputs.
#   scripts/fuzz.sh --corpus [harness ...]
#       runs every input of the saved corpus once through its harness (the CI check).
# Harness names: JetSql Ini Registro PaginaConfigurazione Spool Zip ... (tests/fuzz/<Name>Fuzz.cpp).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
build="$here/build-fuzz"
secondi=600
paralleli=4
modo=fuzz
harness=()
while [ $# -gt 0 ]; do
  case "$1" in
    --minuti) secondi=$(($2 * 60)); shift 2 ;;
    --secondi) secondi="$2"; shift 2 ;;
    --paralleli) paralleli="$2"; shift 2 ;;
    --corpus) modo=corpus; shift ;;
    --salva) modo=salva; shift ;;
    -h|--help) sed -n '2,17p' "$0"; exit 0 ;;
    *) harness+=("$1"); shift ;;
  esac
done
[ "$secondi" -gt 0 ] || { echo "fuzz: la durata deve essere di almeno un secondo" >&2; exit 2; }
if [ ${#harness[@]} -eq 0 ]; then
  for f in tests/fuzz/*Fuzz.cpp; do n="$(basename "$f" Fuzz.cpp)"; harness+=("$n"); done
fi

# The build: its own configuration, so that the program's build is left as it is.
launcher=()
if command -v ccache >/dev/null 2>&1; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache); fi
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DCORVANE_FUZZ=ON "${launcher[@]}" >/dev/null
fi
if ! cmake --build "$build" -j "${JOBS:-$(nproc 2>/dev/null || echo 4)}" -- $(printf 'fuzz_%s ' "${harness[@]}") >"$build/build.log" 2>&1; then
  echo "fuzz: COMPILAZIONE FALLITA (log in $build/build.log):"; grep -E 'error|FAILED' "$build/build.log" | head -20; exit 1
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
# The harnesses' files, in memory where the system allows (their writes are synced each run),
# removed whatever way the run ends.
base_temp=/dev/shm
[ -d "$base_temp" ] && [ -w "$base_temp" ] || base_temp="${TMPDIR:-/tmp}"
export CORVANE_FUZZ_TMP="$(mktemp -d "$base_temp/corvane-fuzz-XXXXXX")"
trap 'rm -rf "$CORVANE_FUZZ_TMP"' EXIT
# A run ends on any input that takes longer than this (a hang) or uses more memory.
limiti=(-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024)

case "$modo" in
  corpus)
    esito=0
    for h in "${harness[@]}"; do
      corpus="tests/fuzz/corpus/$h"
      [ -d "$corpus" ] || continue
      mapfile -t file < <(find "$corpus" -type f | sort)
      [ ${#file[@]} -gt 0 ] || continue
      if "$build/bin/fuzz_$h" "${limiti[@]}" "${file[@]}" >"$build/corpus-$h.log" 2>&1; then
        echo "fuzz: $h: ${#file[@]} ingressi del corpus senza rilievi"
      else
        echo "fuzz: $h: RILIEVO sul corpus salvato (log in $build/corpus-$h.log)"
        grep -E 'ERROR|SUMMARY|Running:|runtime error' "$build/corpus-$h.log" | tail -20
        esito=1
      fi
    done
    exit $esito ;;
  salva)
    rm -rf "$build/semi"
    python3 tests/fuzz/semi.py "$build/semi" "${harness[@]}"
    for h in "${harness[@]}"; do
      mkdir -p "tests/fuzz/corpus/$h" "$build/corpus/$h" "$build/semi/$h"
      prima=$(find "tests/fuzz/corpus/$h" -type f | wc -l)
      "$build/bin/fuzz_$h" "${limiti[@]}" -merge=1 "tests/fuzz/corpus/$h" "$build/semi/$h" "$build/corpus/$h" \
        >"$build/salva-$h.log" 2>&1
      echo "fuzz: $h: corpus salvato da $prima a $(find "tests/fuzz/corpus/$h" -type f | wc -l) ingressi"
    done
    exit 0 ;;
esac

rm -rf "$build/semi"
python3 tests/fuzz/semi.py "$build/semi" "${harness[@]}"
pids=()
corri() {
  local h="$1"
  mkdir -p "$build/corpus/$h" "$build/reperti/$h" "tests/fuzz/corpus/$h" "$build/semi/$h"
  "$build/bin/fuzz_$h" "${limiti[@]}" -max_total_time="$secondi" -print_final_stats=1 \
    -artifact_prefix="$build/reperti/$h/" "$build/corpus/$h" "tests/fuzz/corpus/$h" "$build/semi/$h" \
    >"$build/fuzz-$h.log" 2>&1 || true
  echo "fuzz: $h: $(grep -E '^(#[0-9]+.*(DONE|pulse)|stat::number_of_executed_units)' "$build/fuzz-$h.log" | tail -1)"
}
for h in "${harness[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$paralleli" ]; do wait -n || true; done
  echo "fuzz: $h per $secondi secondi"
  corri "$h" &
done
wait
reperti=$(find "$build/reperti" -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'oom-*' -o -name 'leak-*' -o -name 'slow-unit-*' \) 2>/dev/null | sort)
if [ -n "$reperti" ]; then
  echo "fuzz: RILIEVI (ogni caso va reso un ingresso del corpus e corretto nel lettore):"
  echo "$reperti"
  exit 1
fi
echo "fuzz: nessun rilievo"
