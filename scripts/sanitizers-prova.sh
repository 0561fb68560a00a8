#!/usr/bin/env bash
# Runs a test program of the copy built by scripts/sanitizers.sh (its CTest launcher, set in
# cmake/Corvane.cmake) and keeps the program's exit status. The reports of AddressSanitizer,
# LeakSanitizer and UBSan, of the program and of every program it starts, are written into files
# of a folder of this run and read after it ends by scripts/sanitizers-perdite.py: every report is
# shown, and a leak fails the run unless the allocation is the one of a library that
# scripts/sanitizers-leaks.supp names, made on the library's own behalf. With
# CORVANE_PERDITE_SOPPRESSE naming a file, each leak let through is added to it as a line
# (library, bytes, objects, program), for the count at the end of scripts/sanitizers.sh.
#     scripts/sanitizers-prova.sh build-san/tests/archive/test_archive_StringheTest
set -uo pipefail
if [ $# -eq 0 ]; then echo "uso: $0 programma [argomenti...]" >&2; exit 2; fi
here="$(cd "$(dirname "$0")/.." && pwd)"
rapporti="$(mktemp -d "${TMPDIR:-/tmp}/sanitizers.XXXXXX")"
trap 'rm -rf "$rapporti"' EXIT
# The leaks no longer end the program (exitcode=0: its own exit status stays), the other reports
# still abort it. Each frame with its library, by which the leaks are sorted.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}:abort_on_error=1:log_path=$rapporti/rapporto"
ASAN_OPTIONS+=":stack_trace_format='    #%n %p %F %L [%m]'"
export LSAN_OPTIONS="${LSAN_OPTIONS:-}:exitcode=0"
"$@"
esito=$?
# The test program's name, also behind the X server's script.
programma="$(basename "$1")"
for a in "$@"; do
  if [ -f "$a" ] && [ "$(basename "$a")" != server-x.sh ]; then programma="$(basename "$a")"; break; fi
done
python3 "$here/scripts/sanitizers-perdite.py" "$here/scripts/sanitizers-leaks.supp" "$rapporti" "$programma" ||
  { [ "$esito" -ne 0 ] || esito=1; }
exit "$esito"
