#!/bin/sh
# Builds the libFuzzer target of the Rivare Pro 3-5 reader with clang (address and undefined-behaviour
# sanitizers on) from the classic codec's, the score's and playback's sources, and runs it seeded with the
# version 3-5 corpus files.
# Usage: fuzz/formats/gp/run_decode_fuzz.sh [seconds]   (default 300)
# TESK_FUZZ_BUILD chooses the work folder (default build-fuzz-decode beside the sources); TESK_CORPUS
# the folder of seed files (default ../shared/corpus). Crashes are written to the work folder.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
build=${TESK_FUZZ_BUILD:-$root/build-fuzz-decode}
seeds=${TESK_CORPUS:-$root/../shared/corpus}
seconds=${1:-300}
mkdir -p "$build"

sources="$root/model/defaults.cpp $root/model/model_defaults_text.cpp"
for name in codec_stream codec_beat codec_note codec_note_effects codec_chord codec_mix_table windows1252 \
    song_codec song_header song_channels song_measure_headers song_tracks song_bars read_score; do
    sources="$sources $root/formats/gp/$name.cpp"
done
for name in score measure checked_numbers element_counter ticks repeat_expansion; do
    sources="$sources $root/model/$name.cpp"
done
sources="$sources $(ls "$root"/playback/*.cpp | tr '\n' ' ')"
# shellcheck disable=SC2046,SC2086
clang++ -std=c++20 -g -O1 -fPIC -DTESK_FUZZ_CLASSIC_ONLY \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer \
    -I"$root" $(pkg-config --cflags Qt6Core) "$here/decode_fuzz.cpp" $sources $(pkg-config --libs Qt6Core) \
    -o "$build/decode_fuzz"

work="$build/corpus"
mkdir -p "$work"
for folder in gp3 gp4 gp5; do
    if [ -d "$seeds/$folder" ]; then
        # Seeds up to the input size limit; larger scores only slow every round under the sanitizers.
        find "$seeds/$folder" -type f -size -64k | while read -r file; do
            cp "$file" "$work/seed-$folder-$(basename "$file" | tr -c 'A-Za-z0-9.\n-' '_')" 2>/dev/null || true
        done
    fi
done
exec "$build/decode_fuzz" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=20 \
    -artifact_prefix="$build/" -print_final_stats=1 "$work"
