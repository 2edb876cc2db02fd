// Spacing and system breaking of generated scores from scratch, the horizontal share of a full page-mode
// relayout: 1,000 bars of a six-string track with two voices in a tenth of the bars, accidentals, ties,
// effects and lyrics; four such tracks together; and 10,000 bars to show the growth.
#include "tests/view/view_score_builder.h"
#include "view/music_outline.h"
#include "view/system_break.h"
#include "view/system_break_multitrack.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <map>

namespace {

using namespace tesk::testing;

QString layoutBenchFamily()
{
    static const QString family = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "view_bench";
            static char* argv[] = {name, nullptr};
            new QGuiApplication(argc, argv);  // lives as long as the process
        }
        return tesk::engraving::registerMusicFont(QCoreApplication::applicationDirPath() + "/assets/Tesk.ttf");
    }();
    return family;
}

// A bar of eighths climbing through accidentals, with a tie, a bend and a vibrato now and then, and a second
// voice in every tenth bar; every beat carries a lyric syllable.
tesk::Track generatedTrack(int bars, std::map<int, double>& lyrics, int seed)
{
    TrackBuilder b;
    for (int i = 0; i < bars; ++i) {
        b.bar();
        if (i % 16 == 8)
            b.last().keyAccidentals = (i / 16) % 5 - 2;
        for (int k = 0; k < 8; ++k) {
            tesk::Note note = tab(1 + (k + i + seed) % 5, (k * 3 + i) % 12);
            if (k == 0 && i % 3 == 1)
                note.type = 2;
            if (k == 5 && i % 7 == 0)
                note.bend = {tesk::BendPoint{0, 0}, tesk::BendPoint{30, 2}};
            if (k == 3 && i % 5 == 0)
                note.vibrato = true;
            b.beat(played(8, {note}));
            lyrics[b.lastBeat().start] = 18 + (k % 3) * 6;
        }
        if (i % 10 == 0)
            b.voice(1).beats(4, played(4, {tab(6, i % 5)}));
    }
    return b.build();
}

tesk::engraving::TrackBarsRequest pageRequest(const QString& family)
{
    tesk::engraving::TrackBarsRequest request;
    request.availableWidth = 718;  // A4 less 10 mm margins
    request.spacing.musicFont = family;
    return request;
}

void singleTrackFromScratch(benchmark::State& state)
{
    const QString family = layoutBenchFamily();
    if (family.isEmpty()) {
        state.SkipWithError("assets/Tesk.ttf is missing beside the benchmark");
        return;
    }
    std::map<int, double> lyrics;
    const tesk::Track track = generatedTrack(static_cast<int>(state.range(0)), lyrics, 0);
    tesk::engraving::TrackBarsRequest request = pageRequest(family);
    request.spacing.lyricWidths = &lyrics;
    for (auto _ : state) {
        SpacingCache cache;
        benchmark::DoNotOptimize(tesk::engraving::layoutTrackBars(track, request, &cache));
    }
    state.counters["bars"] = static_cast<double>(state.range(0));
}
BENCHMARK(singleTrackFromScratch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void singleTrackKeepingCaches(benchmark::State& state)
{
    const QString family = layoutBenchFamily();
    if (family.isEmpty()) {
        state.SkipWithError("assets/Tesk.ttf is missing beside the benchmark");
        return;
    }
    std::map<int, double> lyrics;
    const tesk::Track track = generatedTrack(1000, lyrics, 0);
    tesk::engraving::TrackBarsRequest request = pageRequest(family);
    request.spacing.lyricWidths = &lyrics;
    SpacingCache cache;
    tesk::engraving::layoutTrackBars(track, request, &cache);
    for (auto _ : state) {
        cache.valid[500] = 0;  // one edited bar
        benchmark::DoNotOptimize(tesk::engraving::layoutTrackBars(track, request, &cache));
    }
}
BENCHMARK(singleTrackKeepingCaches)->Unit(benchmark::kMillisecond);

void fourTracksFromScratch(benchmark::State& state)
{
    const QString family = layoutBenchFamily();
    if (family.isEmpty()) {
        state.SkipWithError("assets/Tesk.ttf is missing beside the benchmark");
        return;
    }
    std::map<int, std::map<int, double>> lyrics;
    std::vector<tesk::Track> tracks;
    for (int t = 0; t < 4; ++t)
        tracks.push_back(generatedTrack(1000, lyrics[t], t));
    const tesk::Score score = scoreOf(std::move(tracks));
    tesk::engraving::MultitrackRequest request;
    request.visibleTracks = {0, 1, 2, 3};
    request.availableWidth = 718 - 42;
    request.lyricWidths = &lyrics;
    request.musicFont = family;
    for (auto _ : state) {
        std::map<int, SpacingCache> caches;
        MergedSpacingCache merged;
        benchmark::DoNotOptimize(tesk::engraving::layoutMultitrackBars(score, request, &caches, &merged));
    }
}
BENCHMARK(fourTracksFromScratch)->Unit(benchmark::kMillisecond);

}
