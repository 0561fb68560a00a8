#!/usr/bin/env bash
# What AddressSanitizer cannot see, through Valgrind's memcheck: a read or write past a block made
# inside the system's libraries, which are not built with the sanitizer (Qt's vectorised searches
# among them), and a decision taken on a value never written (memcheck follows each bit, with the
# origin of the value). Runs each headless test program of the normal build (build/, made by
# scripts/build.sh) whole under memcheck (the programs a test starts run as they are: twenty times
# slower, they would miss the times the tests give them), and fails on any error Valgrind reports and on any leak that scripts/sanitizers-perdite.py
# would report under the sanitizers (the same list, scripts/sanitizers-leaks.supp, the same rule:
# Valgrind's stacks are whole, so no leak is let through whose stack is cut inside a library the
# program calls). Valgrind's own suppressions of the system's libraries, each with its reason, are in
# scripts/valgrind.supp. A test that fails under memcheck fails the run too. Valgrind missing fails
# the run (exit 2).
#     JOBS=n bash scripts/valgrind.sh [program ...]   (default: the programs below; JOBS: every core)
# Takes about 6 minutes on 15 cores shared with other work, with JOBS=4 (the build aside).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
command -v valgrind >/dev/null 2>&1 || { echo "valgrind: manca valgrind (bash scripts/setup.sh)" >&2; exit 2; }
jobs="${JOBS:-$(nproc 2>/dev/null || echo 4)}"
programmi=("$@")
if [ ${#programmi[@]} -eq 0 ]; then
  JOBS="$jobs" bash "$here/scripts/build.sh" -DCORVANE_TESTS=ON >/dev/null
  programmi=(test_platform_vb test_platform_vb_CaratteriTest test_platform_os test_platform_db test_platform_zip test_platform_pdf
    test_platform_rtf test_platform_dbf test_balance_PianoContiCeeTest test_balance_SalvataggioTest
    test_balance_TotaliTest test_balance_QuadraturaTest test_balance_InteressiTest test_exchange_IstanzaXbrlTest test_exchange_LetturaLimitataTest
    test_exchange_CaricamentoXbrlTest test_exchange_CoerenzaXbrlTest)
fi
# The cases that cannot end under memcheck, each with why. A share that hangs (its FUSE server
# stopped) holds the renewal thread in a wait that only a fatal signal ends, and memcheck stops a
# process's threads at its end with a signal of its own: the process would never end.
declare -A ESCLUSI=(
  [test_platform_os]="-Presenza.UnaCondivisioneFermaFermaSoloIlSuoSegno"
)
cartella="$here/build/valgrind"
rm -rf "$cartella"
mkdir -p "$cartella"
export QT_QPA_PLATFORM=offscreen QT_FONT_DPI=96 QT_ENABLE_HIGHDPI_SCALING=0 LC_ALL=C.UTF-8
export QT_LOGGING_RULES="qt.webenginecontext.debug=false"
# Qt's regular expressions without PCRE2's compiled code, whose reads memcheck cannot follow (every
# match looked like a jump on an uninitialised value, in code of no library).
export QT_ENABLE_REGEXP_JIT=0
inizio=$SECONDS
# One program: memcheck's XML reports in its folder, then sorted as the sanitizers' are.
prova() {
  eval "$ESCLUSI_TESTO"
  local nome="$1" p="$here/build/bin/$1" d="$cartella/$1"
  mkdir -p "$d/xml" "$d/rapporti"
  if [ ! -x "$p" ]; then echo "valgrind: $nome: programma non trovato in build/bin" >&2; return 1; fi
  local t=$SECONDS esito=0
  valgrind --tool=memcheck --error-exitcode=99 --leak-check=full --show-leak-kinds=definite,indirect \
    --errors-for-leak-kinds=none --track-origins=yes --num-callers=500 --gen-suppressions=all \
    --suppressions="$here/scripts/valgrind.supp" --child-silent-after-fork=yes \
    --xml=yes --xml-file="$d/xml/%p.xml" --log-file="$d/valgrind.%p.log" \
    "$p" --gtest_filter="${ESCLUSI[$nome]:-*}" >"$d/uscita.log" 2>&1 || esito=$?
  python3 "$here/scripts/valgrind-rapporti.py" "$d/xml" "$d/rapporti"
  python3 "$here/scripts/sanitizers-perdite.py" "$here/scripts/sanitizers-leaks.supp" "$d/rapporti" "$nome" \
    "$here/build" "$here/install" 2>"$d/rilievi.log" || { [ "$esito" -ne 0 ] || esito=98; }
  if [ "$esito" -eq 0 ]; then
    echo "valgrind: $nome: nessun rilievo ($((SECONDS - t)) s)"
  else
    local perche="test falliti (uscita $esito)"
    [ "$esito" -eq 99 ] && perche="errori di memcheck"
    [ "$esito" -eq 98 ] && perche="perdite"
    [ -s "$d/rilievi.log" ] && perche="$perche; rilievi in $d/rilievi.log"
    echo "valgrind: $nome: RILIEVO: $perche ($((SECONDS - t)) s)" >&2
    head -60 "$d/rilievi.log" >&2
    grep -E '^\[  FAILED  \]' "$d/uscita.log" | head -20 >&2 || true
  fi
  return "$esito"
}
export -f prova
export here cartella
export ESCLUSI_TESTO="$(declare -p ESCLUSI)"
esito=0
printf '%s\n' "${programmi[@]}" | xargs -P "$jobs" -I{} bash -c 'prova "$@"' _ {} || esito=1
echo "valgrind: ${#programmi[@]} programmi in $(((SECONDS - inizio + 30) / 60)) min"
exit "$esito"
