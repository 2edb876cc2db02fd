#!/usr/bin/env bash
# Builds everything and runs every test; then, in the plain run, builds the fuzz targets with clang (without running
# them) so that they cannot fall out of step with the code, and checks that the rest compiles with clang too.
# Usage: scripts/test.sh [--sanitize | --thread]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# A mistyped option must not quietly run the plain build instead of the one asked for.
usage="usage: scripts/test.sh [--sanitize | --thread]"
if (($# > 1)); then
  echo "error: one option at most, not: $*" >&2
  echo "$usage" >&2
  exit 2
fi
if (($# == 1)) && [[ $1 != --sanitize && $1 != --thread ]]; then
  echo "error: unknown option: $1" >&2
  echo "$usage" >&2
  exit 2
fi

# The corpus tests read real-world scores; without them the suite would say nothing about real files, so a
# missing corpus ends the run here instead of letting those tests fail one by one.
corpus=${TESK_CORPUS:-$root/../shared/corpus}
for folder in gp3 gp4 gp5 gpx gp; do
  if [[ ! -d "$corpus/$folder" ]]; then
    echo "error: the score corpus is missing: no folder $corpus/$folder." >&2
    echo "Place the corpus (gp3, gp4, gp5, gpx and gp folders) at ../shared/corpus or set TESK_CORPUS to it." >&2
    exit 1
  fi
done

build=$("$root/scripts/build.sh" "$@" | tail -n 1)

export QT_QPA_PLATFORM=offscreen
# The system's font and GUI libraries keep caches until exit, which the leak checker reports as leaks.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
# Qt is not built for the thread sanitizer: its event queue hands events between threads unseen, so reports
# from inside its libraries are set aside and our own code is still checked.
export TSAN_OPTIONS=${TSAN_OPTIONS:-suppressions=$root/scripts/tsan-qt.supp}
# Tests never touch the home folder and leave nothing in the temporary folder: each test program keeps its settings,
# data, caches and runtime files in a temporary folder of its own (tests/test_main.cpp) and removes it at its end,
# also when a developer runs it without this script. Here they run with an empty home and temporary folder, and
# anything found in them afterwards fails the run.
untouched=$(mktemp -d)
trap 'rm -rf "$untouched"' EXIT
mkdir "$untouched/home" "$untouched/tmp"
cd "$build"
HOME="$untouched/home" TMPDIR="$untouched/tmp" ctest --output-on-failure -j "${TESK_JOBS:-$(nproc)}"
left=$(cd "$untouched" && find home tmp -mindepth 1 -maxdepth 2)
if [[ -n $left ]]; then
  echo "error: the tests left these behind in the home and temporary folders they ran with:" >&2
  echo "$left" >&2
  exit 1
fi
if [[ $# -eq 0 ]]; then
  fuzz=$("$root/scripts/build.sh" --fuzz | tail -n 1)
  # The plain build is GCC's: every other source of the program and its tests is parsed with the fuzz build's
  # clang too, so that code only GCC accepts fails here rather than in the sanitizer build.
  "$root/scripts/clang_check.py" "$fuzz" fuzz
fi
