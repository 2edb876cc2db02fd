// Time and peak memory of converting a generated song of 10,000 bars on four tracks, eight beats a bar with
// chords, ties and grace notes, as one download hands it to the converter.
#include <benchmark/benchmark.h>

#include <optional>
#include <vector>

#include "bench/bench_support.h"
#include "model/json.h"
#include "online/songsterr_convert.h"

namespace {

using tesk::Json;

Json generatedTrack(int index, int bars)
{
    Json measures = Json::array();
    for (int bar = 0; bar < bars; ++bar) {
        Json beats = Json::array();
        for (int beat = 0; beat < 8; ++beat) {
            const int fret = (bar + beat) % 12;
            Json notes = Json::array();
            for (int string = 0; string < 3; ++string)
                notes.push_back(Json{{"string", string + index % 2}, {"fret", fret + string}, {"tie", beat % 4 == 3}});
            if (beat == 2)
                beats.push_back(Json{{"type", 32}, {"graceNote", true}, {"notes", Json::array({Json{{"string", 0}, {"fret", fret + 2}, {"hp", true}}})}});
            Json written{{"type", 8}, {"notes", std::move(notes)}};
            if (beat == 0)
                written["velocity"] = bar % 2 == 0 ? "mf" : "f";
            if (beat == 5)
                written["palmMute"] = true;
            beats.push_back(std::move(written));
        }
        Json measure{{"voices", Json::array({Json{{"beats", std::move(beats)}}})}};
        if (bar == 0)
            measure["signature"] = {4, 4};
        if (bar % 32 == 0)
            measure["marker"] = {{"text", "Part " + std::to_string(bar / 32 + 1)}};
        measures.push_back(std::move(measure));
    }
    return Json{{"instrumentId", 25 + index}, {"name", "Guitar " + std::to_string(index + 1)},
                {"tuning", {64, 59, 55, 50, 45, 40}}, {"measures", std::move(measures)},
                {"automations", {{"tempo", Json::array({Json{{"measure", 0}, {"position", 0}, {"bpm", 120}}})}}}};
}

// Times the conversion alone (freeing the document is not part of it) and reports the peak resident memory.
void measureConversion(benchmark::State& state, const Json& meta, const std::vector<Json>& tracks)
{
    double peak = 0;
    for (auto _ : state) {
        tesk::bench::resetPeakMemory();
        std::optional<Json> document = songsterrNative::convert(meta, tracks);
        benchmark::DoNotOptimize(*document);
        state.PauseTiming();
        peak = std::max(peak, tesk::bench::peakMemoryMiB());
        document.reset();
        state.ResumeTiming();
    }
    state.counters["peak_MiB"] = peak;
}

void ConvertTenThousandBarsOnFourTracks(benchmark::State& state)
{
    std::vector<Json> tracks;
    for (int index = 0; index < 4; ++index)
        tracks.push_back(generatedTrack(index, 10000));
    measureConversion(state, Json{{"artist", "Benchmark"}, {"title", "Ten thousand bars"}}, tracks);
}
BENCHMARK(ConvertTenThousandBarsOnFourTracks)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor under any conversion: a deep copy of the document the first benchmark makes.
void CopyOfTheConvertedDocument(benchmark::State& state)
{
    std::vector<Json> tracks;
    for (int index = 0; index < 4; ++index)
        tracks.push_back(generatedTrack(index, 10000));
    const Json document = songsterrNative::convert(Json::object(), tracks);
    for (auto _ : state) {
        std::optional<Json> copy = document;
        benchmark::DoNotOptimize(*copy);
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(CopyOfTheConvertedDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

// Empty bars are not free: every track gets one bar, with a whole-bar beat, for each bar of the longest track.
// Twenty tracks of 10,000 bars, all but one of them empty; the largest song a download accepts in shape (100
// such tracks) takes five times the memory, so it is not run here.
void ConvertTwentyTracksOfEmptyBars(benchmark::State& state)
{
    std::vector<Json> tracks(20, Json{{"name", "Empty"}, {"measures", Json::array()}});
    tracks[0]["measures"] = Json(10000, Json::object());
    measureConversion(state, Json::object(), tracks);
}
BENCHMARK(ConvertTwentyTracksOfEmptyBars)->Unit(benchmark::kMillisecond)->Iterations(1);

}
