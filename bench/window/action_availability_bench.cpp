// The availability facts and rules run after every command and cursor move: measured on a long score for a
// cursor without a selection and for a selection over the whole file.
#include <benchmark/benchmark.h>

#include <QStringList>

#include "model/score.h"
#include "tests/model/score_builder.h"
#include "window/commands/action_availability.h"

namespace {

using namespace tesk::testing;
namespace av = tesk::availability;

// Times one refresh of the editing controls: gather the context once from score and cursor, then
// ask the rules about each control id against it. Both benchmarks share one score and one cursor
// position and differ only in whether the selection is active, so the gap between them is the cost
// of the selection.
const tesk::Score& longScore()
{
    // Built on the first call and kept, so later runs reuse the same 500 bars.
    static const tesk::Score score = [] {
        ScoreBuilder builder;
        for (int bar = 0; bar < 500; ++bar)
            builder.bar().beats(16, beat(duration(16), {note(1, 3), note(2, 5), note(3, 5)}));
        return tesk::Score(builder.take());
    }();
    return score;
}

QStringList controlIds()
{
    QStringList ids;
    // Seven prefixes with 40 numbers each give 280 ids, made before the loop so string building is
    // not timed.
    for (const char* prefix : {"NoteEffect_", "BeatEffect_", "Note_", "Rhythm_", "Dynamic_", "Fingering_", "Beat_"})
        for (int i = 0; i < 40; ++i)
            ids << QString::fromLatin1(prefix) + QString::number(i);
    return ids;
}

void refresh(benchmark::State& state, bool wholeFile)
{
    const tesk::Score& score = longScore();
    const QStringList ids = controlIds();
    av::CursorFacts cursor;
    cursor.bar = 250;
    cursor.beat = 3;
    cursor.selectionActive = wholeFile;
    cursor.anchor = {0, 960};
    // The end tick is inclusive: bars start at tick 960 and last 3840 ticks, so 500 bars end at
    // 960 + 1,920,000 - 1 = 1,920,959.
    cursor.end = {score.barCount - 1, 960 + std::int64_t(score.barCount) * 3840 - 1};
    av::WindowFacts facts;
    facts.scorePresent = true;
    facts.trackCount = 1;
    facts.barCount = score.barCount;
    for (auto _ : state) {
        const av::ActionContext context = av::gatherContext(&score, cursor, 0);
        // Summing the answers gives DoNotOptimize a result that depends on every rule call.
        int enabled = 0;
        for (const QString& id : ids)
            enabled += av::editingControlState(id, context, facts).enabled ? 1 : 0;
        benchmark::DoNotOptimize(enabled);
    }
    state.counters["controls"] = static_cast<double>(ids.size());
}

void refreshAtTheCursor(benchmark::State& state) { refresh(state, false); }
void refreshWithWholeFileSelection(benchmark::State& state) { refresh(state, true); }

BENCHMARK(refreshAtTheCursor)->Unit(benchmark::kMicrosecond);
BENCHMARK(refreshWithWholeFileSelection)->Unit(benchmark::kMicrosecond);

}
