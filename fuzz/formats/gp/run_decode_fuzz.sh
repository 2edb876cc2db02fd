#!/usr/bin/env bash
# Builds the fuzz targets (scripts/build.sh --fuzz: clang, address and undefined-behaviour sanitizers) and runs the
# Rivare Pro 3-5 reader's target.
# Usage: fuzz/formats/gp/run_decode_fuzz.sh [seconds (default 300)] [extra libFuzzer options...]
# Seeds: the generated tempo-change score (fuzz_seeds) and the corpus's version 3-5 files up to 64 KiB (TESK_CORPUS,
# default ../shared/corpus); crashes land in build-fuzz/findings/.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
seconds=${1:-300}
shift || true
build=$("$root/scripts/build.sh" --fuzz | tail -n 1)

corpus="${TESK_CORPUS:-$root/../shared/corpus}"
seeds="$build/fuzz-seeds/classic"
work="$build/fuzz-work/classic"
findings="$build/findings"
mkdir -p "$seeds" "$work" "$findings"
"$build/bin/fuzz_seeds" "$build/fuzz-seeds/modern" "$seeds"
for folder in gp3 gp4 gp5; do
  if [[ -d "$corpus/$folder" ]]; then
    # Larger scores only slow every round under the sanitizers.
    find "$corpus/$folder" -type f -size -64k | while read -r file; do
      cp "$file" "$seeds/$folder-$(basename "$file" | tr -c 'A-Za-z0-9.\n-' '_')" 2>/dev/null || true
    done
  fi
done

exec "$build/bin/decode_fuzz" "$work" "$seeds" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=5 \
  -max_len=65536 -artifact_prefix="$findings/" -print_final_stats=1 "$@"
