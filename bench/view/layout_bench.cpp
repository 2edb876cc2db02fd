// Full relayout in page mode of a generated score: 1,000 six-string bars with a second voice in every tenth bar,
// accidentals, ties, effects and lyrics (target: under 200 ms); four such tracks in multitrack (under 800 ms);
// 10,000 bars (roughly ten times 1,000); the eleven tracks of the corpus band score printed in multitrack, whose
// systems are about a page tall, so that those too tall by the layout's estimate are painted to be measured.
#include "formats/gp/read_score.h"
#include "tests/common/corpus_folder.h"
#include "tests/window/window_test_app.h"
#include "tests/view/view_score_builder.h"
#include "view/music_outline.h"
#include "view/score_page.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>

#include <memory>

namespace {

using namespace tesk::testing;

using tesk::testing::windowApplication;

tesk::Track generatedTrack(int bars)
{
    TrackBuilder builder;
    for (int bar = 0; bar < bars; ++bar) {
        builder.bar();
        for (int i = 0; i < 8; ++i) {
            // Frets 1, 3, 6, 8 and 11 on the upper strings give sharps and flats in C.
            tesk::Note note = tab(1 + (bar + i) % 4, (bar * 3 + i * 5) % 12);
            if (i == 0 && bar % 3 == 1)
                note = tied(note);
            if (i == 2)
                note.vibrato = true;
            if (i == 5 && bar % 2 == 0)
                note.bend = {{0, 0, false}, {6, 4, false}, {12, 4, false}};
            if (i == 6)
                note.palmMute = true;
            if (i == 7 && bar % 4 == 0)
                note.slides = {1};
            builder.beat(played(8, {note, tab(5 + i % 2, (bar + i) % 5)}));
        }
        if (bar % 10 == 0)
            builder.voice(1).beats(4, played(4, {tab(6, 3)}));
    }
    return builder.build();
}

std::shared_ptr<const tesk::Score> generatedScore(int tracks, int bars)
{
    std::vector<tesk::Track> list(static_cast<std::size_t>(tracks), generatedTrack(bars));
    tesk::Score score = scoreOf(std::move(list));
    tesk::Json& song = score.document["song"];
    tesk::Json& trackObjects = song["tracks"];
    while (trackObjects.size() < static_cast<std::size_t>(tracks))
        trackObjects.push_back(trackObjects[0]);
    // Lyrics under the first track: one syllable on every beat that strikes a note.
    std::string words;
    for (int i = 0; i < bars * 8; ++i)
        words += (i % 3 == 0 ? "la- " : "lo ");
    song["lyrics"]["trackChoice"] = 1;
    song["lyrics"]["lines"][0]["lyrics"] = words;
    return std::make_shared<const tesk::Score>(std::move(score));
}

void relayoutInPages(benchmark::State& state, int tracks, int bars, bool multitrack)
{
    windowApplication();
    const auto score = generatedScore(tracks, bars);
    ScorePage page;
    page.musicFontFamily =
        tesk::engraving::registerMusicFont(QApplication::applicationDirPath() + "/assets/Tesk.ttf");
    page.score = score;
    page.multitrack = multitrack;
    std::size_t rows = 0;
    for (auto _ : state) {
        page.relayout(false);
        rows = page.rows.size();
    }
    state.counters["rows"] = double(rows);
    state.counters["pages"] = double(page.pages.size());
    if (!page.layoutError.empty())
        state.SkipWithError(page.layoutError.c_str());
}

void BM_RelayoutThousandBars(benchmark::State& state)
{
    relayoutInPages(state, 1, 1000, false);
}
BENCHMARK(BM_RelayoutThousandBars)->Unit(benchmark::kMillisecond);

void BM_RelayoutFourTracksMultitrack(benchmark::State& state)
{
    relayoutInPages(state, 4, 1000, true);
}
BENCHMARK(BM_RelayoutFourTracksMultitrack)->Unit(benchmark::kMillisecond);

void BM_RelayoutTenThousandBars(benchmark::State& state)
{
    relayoutInPages(state, 1, 10000, false);
}
BENCHMARK(BM_RelayoutTenThousandBars)->Unit(benchmark::kMillisecond);

void BM_RelayoutBandScorePrintedInMultitrack(benchmark::State& state)
{
    windowApplication();
    ScorePage screen;
    screen.musicFontFamily =
        tesk::engraving::registerMusicFont(QApplication::applicationDirPath() + "/assets/Tesk.ttf");
    try {
        screen.score = std::make_shared<const tesk::Score>(tesk::gp::readFile(corpusFolder() + "/gpx/full-song.gpx"));
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    screen.multitrack = true;
    const auto page = createPrintPage(screen, 0, true);
    for (auto _ : state)
        page->relayout(true);
    state.counters["pages"] = double(page->pages.size());
}
BENCHMARK(BM_RelayoutBandScorePrintedInMultitrack)->Unit(benchmark::kMillisecond);

}
