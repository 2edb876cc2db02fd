#!/usr/bin/env bash
# Builds the tab-service conversion's libFuzzer target with address and undefined-behaviour sanitizers and runs it.
# Usage: fuzz/run_songsterr_convert_fuzz.sh [seconds (default 300)] [extra libFuzzer options...]
# Seeds: the notation fixtures under tests/data/songsterr; crashes land in build-fuzz/findings/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TESK_FUZZ_BUILD:-$root/build-fuzz}"
seconds=${1:-300}
shift || true

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESK_FUZZ=ON -DTESK_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"${TESK_JOBS:-4}" --target songsterr_convert_fuzz

seeds="$build/songsterr-seeds"
work="$build/songsterr-work"
findings="$build/findings"
mkdir -p "$seeds" "$work" "$findings"
cp -n "$root"/tests/data/songsterr/*.json "$seeds"/ 2>/dev/null || true

export QT_QPA_PLATFORM=offscreen
cd "$build/bin"
exec "$build/bin/songsterr_convert_fuzz" "$work" "$seeds" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 \
  -max_len=262144 -artifact_prefix="$findings/" -print_final_stats=1 "$@"
