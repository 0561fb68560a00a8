#!/usr/bin/env bash
# Runs a command on a real X server of its own, as a user's desktop shows the program: Xvfb
# (1280x1024, 24 bits, or the screen "--schermo 1366x768x24" or SERVER_X_SCHERMO names) with the
# openbox window manager, DISPLAY set and Qt on xcb. The screen
# checks (CTest label "schermo") run through it; by hand:
#     tests/support/server-x.sh build/tests/shell/test_shell_SchermoTest
# The server and the window manager end with the command; the command's exit status is kept.
set -uo pipefail
schermo="${SERVER_X_SCHERMO:-1280x1024x24}"
if [ "${1:-}" = "--schermo" ]; then schermo="${2:-}"; shift 2; fi
# A size without its depth ("1366x768") takes 24 bits.
case "$schermo" in *x*x*) ;; *) schermo="${schermo}x24" ;; esac
if [ $# -eq 0 ]; then echo "uso: $0 comando [argomenti...]" >&2; exit 2; fi
# Listing a program's tests (the build does it for CTest, for many programs at once) draws
# nothing: it runs without a server, so that a server slow to start under load never fails a build.
for a in "$@"; do
  if [ "$a" = "--gtest_list_tests" ]; then QT_QPA_PLATFORM=offscreen exec "$@"; fi
done
for p in Xvfb openbox xprop xdotool; do
  command -v "$p" >/dev/null 2>&1 || { echo "server-x: manca $p (bash scripts/setup.sh)" >&2; exit 2; }
done
lavoro="$(mktemp -d "${TMPDIR:-/tmp}/server-x.XXXXXX")"
xvfb=""; wm=""
# A child still running (not ended, nor ended and waiting to be reaped).
vivo() {
  local stato
  stato="$(cut -d' ' -f3 "/proc/$1/stat" 2>/dev/null)" || return 1
  [ -n "$stato" ] && [ "$stato" != Z ]
}
# Asked to end, and ended by force after 5 seconds: a window manager that does not end on TERM
# (it happens under load) must not keep the test waiting here.
ferma() {
  kill "$1" 2>/dev/null || return 0
  for _ in $(seq 100); do vivo "$1" || break; sleep 0.05; done
  vivo "$1" && kill -KILL "$1" 2>/dev/null
  wait "$1" 2>/dev/null
}
fine() {
  [ -n "$wm" ] && ferma "$wm"
  [ -n "$xvfb" ] && ferma "$xvfb"
  rm -rf "$lavoro"
}
trap fine EXIT
trap 'exit 130' INT TERM

# The server picks a free display itself and writes its number.
Xvfb -displayfd 3 -screen 0 "$schermo" -nolisten tcp -noreset 3>"$lavoro/display" 2>"$lavoro/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$lavoro/display" ] && break; sleep 0.05; done
if [ ! -s "$lavoro/display" ]; then echo "server-x: Xvfb non è partito" >&2; cat "$lavoro/xvfb.log" >&2; exit 2; fi
export DISPLAY=":$(tr -d '[:space:]' <"$lavoro/display")"

# The first key the checks send through XTest makes its keyboard the one the server reads, and
# clients are told the keyboard's map changed; openbox then drops and takes again its key
# bindings, and a key sent meanwhile ("alt+F4") reaches the window instead. One key before the
# window manager starts does that switch while no one listens.
xdotool key shift
# The window manager counts as ready once it has claimed the screen.
openbox --sm-disable >"$lavoro/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
  echo "server-x: openbox non è partito" >&2; cat "$lavoro/openbox.log" >&2; exit 2
fi

export QT_QPA_PLATFORM=xcb
"$@"
