#!/usr/bin/env bash
# Configures and builds the project. Usage: scripts/build.sh [--sanitize | --thread]
# The build folder is build/ (build-sanitize/ with --sanitize, build-thread/ with --thread).
# TESK_JOBS sets how many compilers run at once (default: one per processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" >&2

build="$root/build"
extra=()
if [[ ${1:-} == --sanitize ]]; then
  build="$root/build-sanitize"
  extra=(-DCMAKE_CXX_COMPILER=clang++ -DTESK_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESK_BENCHMARKS=OFF)
elif [[ ${1:-} == --thread ]]; then
  build="$root/build-thread"
  extra=(-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESK_BENCHMARKS=OFF
         -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread)
fi
cmake -S "$root" -B "$build" -G Ninja "${extra[@]}" >&2
cmake --build "$build" -j "${TESK_JOBS:-$(nproc)}" >&2
echo "$build"
