#!/usr/bin/env bash
# Configures and builds the project. Usage: scripts/build.sh [--sanitize]
# The build folder is build/ (build-sanitize/ with --sanitize).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" >&2

build="$root/build"
extra=()
if [[ ${1:-} == --sanitize ]]; then
  build="$root/build-sanitize"
  extra=(-DCMAKE_CXX_COMPILER=clang++ -DTESK_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESK_BENCHMARKS=OFF)
fi
cmake -S "$root" -B "$build" -G Ninja "${extra[@]}" >&2
cmake --build "$build" -j "$(nproc)" >&2
echo "$build"
