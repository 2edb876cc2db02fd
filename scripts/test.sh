#!/usr/bin/env bash
# Builds everything and runs every test. Usage: scripts/test.sh [--sanitize]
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
cd "$build"
ctest --output-on-failure -j "$(nproc)"
