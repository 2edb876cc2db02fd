#!/usr/bin/env bash
# Builds the fuzz targets (scripts/build.sh --fuzz: clang, address and undefined-behaviour sanitizers) and runs one.
# Usage: fuzz/run_fuzz.sh TARGET [seconds (default 300)] [extra libFuzzer options...], TARGET one of:
#   modern_import:     the version 6-8 importer, seeded with the generated attribute and automation shapes, the
#                      corpus's version 6-8 files and the GPIF fixtures;
#   decode:            the Rivare Pro 3-5 reader, seeded with a generated score of tempo changes and the corpus's
#                      version 3-5 files up to 64 KiB;
#   songsterr_convert: the tab service's song conversion, seeded with the notation fixtures under tests/data/songsterr;
#   clipboard_paste:   the clipboard packet reader and the paste behind it, seeded with the packets clipboard_seeds
#                      writes;
#   midi_import:       the Standard MIDI File reader, the score builder with the import dialog's first rows and the
#                      score it makes, seeded with the small files midi_import_seeds writes and the real files of
#                      the MIDI folder beside the corpus. A file of a few bytes may ask for 20,000 bars in each of
#                      sixteen tracks, so its memory limit is larger.
# A new target gets its seeds and limits in the case below. The corpus is TESK_CORPUS (default ../shared/corpus), the
# real MIDI files the folder midi beside it; crashes land in build-fuzz/findings/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
targets="modern_import|decode|songsterr_convert|clipboard_paste|midi_import"
target=${1:-}
if [[ -z $target || ! $target =~ ^($targets)$ ]]; then
  echo "Usage: $0 $targets [seconds] [libFuzzer options...]" >&2
  exit 2
fi
seconds=${2:-300}
shift $(($# < 2 ? $# : 2))
build=$("$root/scripts/build.sh" --fuzz | tail -n 1)

corpus="${TESK_CORPUS:-$root/../shared/corpus}"
seeds="$build/fuzz-seeds/$target"
work="$build/fuzz-work/$target"
findings="$build/findings"
mkdir -p "$seeds" "$work" "$findings"
export QT_QPA_PLATFORM=offscreen
# The model's default documents live until exit without a holder, and Qt and the font libraries keep caches until
# then: the leak check would take them for leaks, in the seed writers and in every target, and run each input twice
# to confirm.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}

# Per target: the seeds, the largest input and the time one input may take.
case $target in
  modern_import)
    "$build/bin/fuzz_seeds" "$build/fuzz-seeds/modern_import" "$build/fuzz-seeds/decode"
    for folder in gp gpx; do
      if [[ -d "$corpus/$folder" ]]; then cp -n "$corpus/$folder"/* "$seeds"/ 2>/dev/null || true; fi
    done
    # The fixtures as raw XML: a leading odd byte makes the target wrap them in a plain container.
    for fixture in "$root"/tests/data/gpif/*.gpif; do
      { printf '\x01'; cat "$fixture"; } >"$seeds/xml-$(basename "$fixture")"
    done
    max_len=1048576
    timeout=5
    ;;
  decode)
    "$build/bin/fuzz_seeds" "$build/fuzz-seeds/modern_import" "$build/fuzz-seeds/decode"
    for folder in gp3 gp4 gp5; do
      if [[ -d "$corpus/$folder" ]]; then
        # Larger scores only slow every round under the sanitizers.
        find "$corpus/$folder" -type f -size -64k | while read -r file; do
          cp "$file" "$seeds/$folder-$(basename "$file" | tr -c 'A-Za-z0-9.\n-' '_')" 2>/dev/null || true
        done
      fi
    done
    max_len=65536
    timeout=5
    ;;
  songsterr_convert)
    cp -n "$root"/tests/data/songsterr/*.json "$seeds"/ 2>/dev/null || true
    max_len=262144
    timeout=20
    ;;
  clipboard_paste)
    "$build/bin/clipboard_seeds" "$seeds"
    max_len=65536
    timeout=20
    ;;
  midi_import)
    "$build/bin/midi_import_seeds" "$seeds"
    # Files written by other programs reach far more of the reader than generated ones: running status, meta events,
    # format 0 with many channels, hundreds of tempo changes.
    if [[ -d "$corpus/../midi" ]]; then
      for file in "$corpus"/../midi/*.mid; do
        install -m 0644 "$file" "$seeds/real-$(basename "$file")" 2>/dev/null || true
      done
    fi
    max_len=65536
    timeout=60
    rss_limit=3072
    ;;
esac

# Targets that read the assets find them beside the program.
cd "$build/bin"
exec "$build/bin/${target}_fuzz" "$work" "$seeds" -max_total_time="$seconds" -rss_limit_mb="${rss_limit:-2048}" -timeout="$timeout" \
  -detect_leaks=0 -max_len="$max_len" -artifact_prefix="$findings/" -print_final_stats=1 "$@"
