#!/usr/bin/env bash
# Sets up, builds and runs every test through CTest (GUI tests offscreen).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
bash "$here/scripts/setup.sh"
# Unformatted sources fail here as in CI (bash scripts/format.sh formats them).
(cd "$here" && git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror)
bash "$here/scripts/build.sh" -DCORVANE_TESTS=ON  # also when scripts/run.sh made the build folder
export QT_QPA_PLATFORM=offscreen
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi  # Chromium refuses its sandbox as root
export QT_LOGGING_RULES="qt.webenginecontext.debug=false"
cd "$here/build"
# Every test's result and output in a JUnit report, from which the skips are listed: a skip that
# tests/salti-attesi.txt does not expect fails the run as a failed test does.
esito=0
ctest --output-on-failure -j "${JOBS:-$(nproc 2>/dev/null || echo 4)}" --timeout 600 \
    --output-junit "$here/build/ctest-risultati.xml" || esito=$?
python3 "$here/scripts/salti.py" "$here/build/ctest-risultati.xml" "$here/tests/salti-attesi.txt" || esito=1
if [ "$esito" -ne 0 ]; then exit "$esito"; fi
# The saved fuzzing corpus once through each reader's harness (clang, sanitizers).
bash "$here/scripts/fuzz.sh" --corpus
