#!/usr/bin/env bash
# Configures and builds the project. Usage: scripts/build.sh [--sanitize | --thread | --fuzz]
# The build folder is build/ (build-sanitize/ with --sanitize, build-thread/ with --thread); --fuzz builds only the
# libFuzzer targets, with clang, into build-fuzz/.
# TESK_JOBS sets how many compilers run at once (default: one per processor).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

# A mistyped option must not quietly build the plain build instead of the one asked for.
usage="usage: scripts/build.sh [--sanitize | --thread | --fuzz]"
if (($# > 1)); then
  echo "error: one option at most, not: $*" >&2
  echo "$usage" >&2
  exit 2
fi
if (($# == 1)) && [[ $1 != --sanitize && $1 != --thread && $1 != --fuzz ]]; then
  echo "error: unknown option: $1" >&2
  echo "$usage" >&2
  exit 2
fi
"$root/scripts/install-deps.sh" >&2

build="$root/build"
extra=()
targets=()
if [[ ${1:-} == --sanitize ]]; then
  build="$root/build-sanitize"
  extra=(-DCMAKE_CXX_COMPILER=clang++ -DTESK_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESK_BENCHMARKS=OFF)
elif [[ ${1:-} == --thread ]]; then
  build="$root/build-thread"
  extra=(-DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESK_BENCHMARKS=OFF
         -DCMAKE_CXX_FLAGS=-fsanitize=thread -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread)
elif [[ ${1:-} == --fuzz ]]; then
  build="$root/build-fuzz"
  extra=(-DCMAKE_CXX_COMPILER=clang++ -DTESK_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTESK_BENCHMARKS=OFF)
  targets=(--target fuzz)
fi
cmake -S "$root" -B "$build" -G Ninja "${extra[@]}" >&2
cmake --build "$build" -j "${TESK_JOBS:-$(nproc)}" "${targets[@]}" >&2
echo "$build"
