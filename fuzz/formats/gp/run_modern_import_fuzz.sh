#!/usr/bin/env bash
# Builds the fuzz targets (scripts/build.sh --fuzz: clang, address and undefined-behaviour sanitizers) and runs the
# version 6-8 importer's target.
# Usage: fuzz/formats/gp/run_modern_import_fuzz.sh [seconds (default 300)] [extra libFuzzer options...]
# Seeds: the generated hostile shapes (fuzz_seeds), the corpus's version 6-8 files (TESK_CORPUS, default
# ../shared/corpus) and the GPIF fixtures; crashes land in build-fuzz/findings/.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
seconds=${1:-300}
shift || true
build=$("$root/scripts/build.sh" --fuzz | tail -n 1)

corpus="${TESK_CORPUS:-$root/../shared/corpus}"
seeds="$build/fuzz-seeds/modern"
work="$build/fuzz-work/modern"
findings="$build/findings"
mkdir -p "$seeds" "$work" "$findings"
"$build/bin/fuzz_seeds" "$seeds" "$build/fuzz-seeds/classic"
for folder in gp gpx; do
  if [[ -d "$corpus/$folder" ]]; then cp -n "$corpus/$folder"/* "$seeds"/ 2>/dev/null || true; fi
done
# The fixtures as raw XML: a leading odd byte makes the target wrap them in a plain container.
for fixture in "$root"/tests/data/gpif/*.gpif; do
  { printf '\x01'; cat "$fixture"; } >"$seeds/xml-$(basename "$fixture")"
done

export QT_QPA_PLATFORM=offscreen
exec "$build/bin/modern_import_fuzz" "$work" "$seeds" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=5 \
  -max_len=1048576 -artifact_prefix="$findings/" -print_final_stats=1 "$@"
