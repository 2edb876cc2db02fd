// Removing a track that carries a tempo change on every quarter of a long score, while three other tracks hold
// whole notes, so that every change but the first of each bar needs a note cut in another track where its notes
// still sound as they did: plain notes, whose cut needs no playing through (800 bars, target 1 s, no slower than
// handing the changes on without such a check), and palm-muted ones, which no cut keeps (400 and 800 bars, target
// 1 s): each cut is heard over the bars around it, and the changes keep their time inside the notes instead, beside
// the change a note's beat already holds; the bars of any left over are counted as the removal would name them
// ("barsAsked", none). Then the .gp5 save's question over the palm-muted notes: both of its placements of the
// changes kept inside them and how long the song plays each way, worked out before it is shown (200 and 800 bars).
#include <benchmark/benchmark.h>

#include "editing/bar_structure.h"
#include "editing/off_beat_question.h"
#include "model/score.h"
#include "tests/model/score_builder.h"

#include <optional>
#include <set>

namespace {

using tesk::Json;
using namespace tesk::testing;

Json tempoTrackOverWholeNotes(int bars, bool palmMuted)
{
    ScoreBuilder builder;
    builder.track().track().track();
    for (int bar = 0; bar < bars; ++bar) {
        builder.bar().onTrack(0);
        for (int quarter = 0; quarter < 4; ++quarter) {
            Json rested = rest(duration(4));
            rested["effect"]["mixTableChange"] = tempoChange(100 + (bar * 4 + quarter) % 50);
            builder.beat(rested);
        }
        for (int track = 1; track < 4; ++track) {
            Json held = note(1, 5);
            held["effect"]["palmMute"] = palmMuted;
            builder.onTrack(std::size_t(track)).beat(beat(duration(1), {held, note(2, 6)}));
        }
    }
    return builder.document();
}

void removal(benchmark::State& state, bool palmMuted)
{
    const Json score = tempoTrackOverWholeNotes(int(state.range(0)), palmMuted);
    for (auto _ : state) {
        state.PauseTiming();
        Json document = score;
        std::set<int> lost;
        state.ResumeTiming();
        tesk::editing::removeTrack(document, 0, &lost);
        benchmark::DoNotOptimize(document);
        state.counters["barsAsked"] = double(lost.size());
    }
}

void tempoTrackRemovedOverPlainNotes(benchmark::State& state)
{
    removal(state, false);
}
BENCHMARK(tempoTrackRemovedOverPlainNotes)->Arg(800)->Unit(benchmark::kMillisecond)->Iterations(3);

void tempoTrackRemovedOverPalmMutedNotes(benchmark::State& state)
{
    removal(state, true);
}
BENCHMARK(tempoTrackRemovedOverPalmMutedNotes)->Arg(400)->Arg(800)->Unit(benchmark::kMillisecond)->Iterations(3);

void saveQuestionAfterTheRemovalOverPalmMutedNotes(benchmark::State& state)
{
    Json document = tempoTrackOverWholeNotes(int(state.range(0)), true);
    tesk::editing::removeTrack(document, 0);
    const tesk::Score score{std::move(document)};
    for (auto _ : state) {
        const std::optional<tesk::editing::OffBeatQuestion> question = tesk::editing::offBeatQuestion(score);
        benchmark::DoNotOptimize(question);
        state.counters["leftOut"] = question ? double(question->ownBeats.outcome.leftOut.size()) : 0.0;
    }
}
BENCHMARK(saveQuestionAfterTheRemovalOverPalmMutedNotes)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond)->Iterations(3);

}
