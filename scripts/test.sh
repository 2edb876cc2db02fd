#!/usr/bin/env bash
# Builds everything and runs every test; then, in the plain run, builds the fuzz targets with clang (without running
# them) so that they cannot fall out of step with the code. Usage: scripts/test.sh [--sanitize | --thread]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$("$root/scripts/build.sh" "$@" | tail -n 1)

# Tests never touch the real home folder.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache"
export QT_QPA_PLATFORM=offscreen
# The system's font and GUI libraries keep caches until exit, which the leak checker reports as leaks.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
# Qt is not built for the thread sanitizer: its event queue hands events between threads unseen, so reports
# from inside its libraries are set aside and our own code is still checked.
export TSAN_OPTIONS=${TSAN_OPTIONS:-suppressions=$root/scripts/tsan-qt.supp}
cd "$build"
ctest --output-on-failure -j "${TESK_JOBS:-$(nproc)}"
if [[ $# -eq 0 ]]; then
  "$root/scripts/build.sh" --fuzz >/dev/null
fi
