#!/usr/bin/env bash
# Builds the version 6-8 importer's libFuzzer target with address and undefined-behaviour sanitizers and runs it.
# Usage: fuzz/run_modern_import_fuzz.sh [seconds (default 300)] [extra libFuzzer options...]
# Seeds: the corpus's version 6-8 files and the GPIF fixtures; crashes land in build-fuzz/findings/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TESK_FUZZ_BUILD:-$root/build-fuzz}"
seconds=${1:-300}
shift || true

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESK_FUZZ=ON -DTESK_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j4 --target modern_import_fuzz

corpus="${TESK_CORPUS:-$root/../shared/corpus}"
seeds="$build/fuzz-seeds"
work="$build/fuzz-work"
findings="$build/findings"
mkdir -p "$seeds" "$work" "$findings"
for folder in gp gpx; do
  if [[ -d "$corpus/$folder" ]]; then cp -n "$corpus/$folder"/* "$seeds"/ 2>/dev/null || true; fi
done
# The fixtures as raw XML: a leading odd byte makes the target wrap them in a plain container.
for fixture in "$root"/tests/data/gpif/*.gpif; do
  { printf '\x01'; cat "$fixture"; } >"$seeds/xml-$(basename "$fixture")"
done

export QT_QPA_PLATFORM=offscreen
exec "$build/bin/modern_import_fuzz" "$work" "$seeds" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 \
  -max_len=1048576 -artifact_prefix="$findings/" -print_final_stats=1 "$@"
