#!/usr/bin/env bash
# Builds the clipboard paste's libFuzzer target with address and undefined-behaviour sanitizers and runs it.
# Usage: fuzz/run_clipboard_paste_fuzz.sh [seconds (default 300)] [extra libFuzzer options...]
# Seeds: the packets clipboard_seeds writes; crashes land in build-fuzz/findings/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${TESK_FUZZ_BUILD:-$root/build-fuzz}"
seconds=${1:-300}
shift || true

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTESK_FUZZ=ON -DTESK_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"${TESK_JOBS:-4}" --target clipboard_paste_fuzz clipboard_seeds

seeds="$build/clipboard-seeds"
work="$build/clipboard-work"
findings="$build/findings"
mkdir -p "$seeds" "$work" "$findings"
"$build/bin/clipboard_seeds" "$seeds"

cd "$build/bin"
exec "$build/bin/clipboard_paste_fuzz" "$work" "$seeds" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=20 \
  -max_len=65536 -artifact_prefix="$findings/" -print_final_stats=1 "$@"
