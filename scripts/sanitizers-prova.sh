#!/usr/bin/env bash
# Runs a test program of the copy built by scripts/sanitizers.sh (its CTest launcher, set in
# cmake/Corvane.cmake) and keeps the program's exit status. The reports of AddressSanitizer,
# LeakSanitizer and UBSan, of the program and of every program it starts, are written into files of
# a folder of this run (UBSan's too, by cmake/RapportiUbsan.cpp in every program of the copy: they
# would otherwise go to the standard error of a program started by the test, where no one reads
# them) and read after it ends by
# scripts/sanitizers-perdite.py: every report is shown and fails the run, but a leak whose
# allocation is the one of a library that scripts/sanitizers-leaks.supp names, made on the library's
# own behalf. The allocations are recorded with their whole stacks, up to 255 frames, by DWARF
# unwinding: the frame pointers of the system's libraries, which most lack, would drop the frames of
# whoever called them (and a stack cut inside a library the program calls is reported). A run on an
# X server draws its GL with Mesa's softpipe and no LLVM: llvmpipe registers the unwind tables of the
# code it compiles, and libgcc sorts those with a malloc under the lock that the DWARF unwinding of
# that very malloc waits for, so that the program would hang. The program's own modules are those of its build folder (--build,
# by default this checkout's build-san) and of this checkout's install tree, wherever they lie. With
# CORVANE_PERDITE_SOPPRESSE naming a file, each leak let through is added to it as a line (library,
# bytes, objects, program), for the count at the end of scripts/sanitizers.sh.
#     scripts/sanitizers-prova.sh build-san/tests/archive/test_archive_StringheTest
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build-san"
if [ "${1:-}" = "--build" ]; then build="${2:-}"; shift 2; fi
if [ $# -eq 0 ]; then echo "uso: $0 [--build cartella] programma [argomenti...]" >&2; exit 2; fi
rapporti="$(mktemp -d "${TMPDIR:-/tmp}/sanitizers.XXXXXX")"
trap 'rm -rf "$rapporti"' EXIT
# The leaks no longer end the program (exitcode=0: its own exit status stays), the other reports
# still abort it. Each frame with its library, by which the leaks are sorted.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}:abort_on_error=1:log_path=$rapporti/rapporto"
ASAN_OPTIONS+=":stack_trace_format='    #%n %p %F %L [%m]':malloc_context_size=255"
ASAN_OPTIONS+=":fast_unwind_on_malloc=0"
for a in "$@"; do
  if [ "${a##*/}" = server-x.sh ]; then export GALLIUM_DRIVER=softpipe DRAW_USE_LLVM=0; fi
done
export LSAN_OPTIONS="${LSAN_OPTIONS:-}:exitcode=0"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}:log_path=$rapporti/ubsan"
UBSAN_OPTIONS+=":stack_trace_format='    #%n %p %F %L [%m]'"
# The test program's name, also behind the X server's script.
programma="$(basename "$1")"
for a in "$@"; do
  if [ -f "$a" ] && [ "$(basename "$a")" != server-x.sh ]; then programma="$(basename "$a")"; break; fi
done
# LeakSanitizer's own failure (its tracer crashed at the end, and no leak was read: code 3 of the
# sorter) is the tool's, not the program's: the program runs once more, and that run counts.
for prova in 1 2; do
  "$@"
  esito=$?
  python3 "$here/scripts/sanitizers-perdite.py" "$here/scripts/sanitizers-leaks.supp" "$rapporti" "$programma" \
    "$build" "$here/install"
  smistamento=$?
  if [ "$smistamento" -eq 3 ] && [ "$prova" -eq 1 ]; then
    echo "sanitizers: $programma rieseguito una volta: LeakSanitizer è fallito da sé, non il programma" >&2
    rm -f "$rapporti"/*
    continue
  fi
  break
done
if [ "$smistamento" -ne 0 ] && [ "$esito" -eq 0 ]; then esito=1; fi
exit "$esito"
