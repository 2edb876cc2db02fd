#!/usr/bin/env bash
# Builds the MIDI import's libFuzzer target with address and undefined-behaviour sanitizers and runs it.
# Usage: fuzz/formats/midi/run_midi_import_fuzz.sh [seconds (default 300)] [extra libFuzzer options...]
# Seeds: the generated files of midi_import_seeds; crashes land in build-fuzz/findings/. The memory limit is the
# budget an import may take: a file of a few bytes may ask for 20,000 bars in each of sixteen tracks.
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
build="${TESK_FUZZ_BUILD:-$root/build-fuzz}"
seconds=${1:-300}
shift || true

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESK_FUZZ=ON -DTESK_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"${TESK_JOBS:-4}" --target midi_import_fuzz midi_import_seeds

seeds="$build/midi-import-seeds"
work="$build/midi-import-work"
findings="$build/findings"
mkdir -p "$seeds" "$work" "$findings"
"$build/bin/midi_import_seeds" "$seeds"

cd "$build/bin"
# The model's default documents and Qt's caches are kept until exit on purpose; the leak check, per input and at
# exit, would take them for leaks.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
exec "$build/bin/midi_import_fuzz" "$work" "$seeds" -max_total_time="$seconds" -rss_limit_mb=3072 -timeout=60 \
  -detect_leaks=0 -max_len=65536 -artifact_prefix="$findings/" -print_final_stats=1 "$@"
