// Repainting what a 1366 x 400 pixel screen shows of a 1,000-bar chord chart, a chord diagram or name and a
// strumming pattern over every bar: in the horizontal screen layout, where the whole chart is one line and a
// repaint comes with every cursor move and every 30 ms of playback followed, from bar 500 on; and, for comparison,
// the first page of the page layout. Each also as the first paint after a layout, which places the marks over the
// staff.
#include "tests/view/view_score_builder.h"
#include "tests/window/window_test_app.h"
#include "view/music_outline.h"
#include "view/score_page.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

using namespace tesk::testing;

struct ChartChord {
    const char* name;
    std::array<int, 6> frets; // string 1 (high E) to 6, -1 unplayed
};

// C, G, Am and F in open position, the F without its barre.
constexpr ChartChord chartChords[] = {{"C", {0, 1, 0, 2, 3, -1}},
                                      {"G", {3, 0, 0, 0, 2, 3}},
                                      {"Am", {0, 1, 2, 2, 0, -1}},
                                      {"F", {1, 1, 2, 3, -1, -1}}};

// Four strummed quarters a bar; the first carries the chord, with its diagram in every other bar and its name
// alone in the others, and the bar's strumming pattern.
std::shared_ptr<const tesk::Score> chordChart(int bars)
{
    TrackBuilder builder;
    for (int bar = 0; bar < bars; ++bar) {
        const ChartChord& chord = chartChords[bar % 4];
        tesk::Beat strum = played(4, {});
        for (int string = 1; string <= 6; ++string)
            if (chord.frets[static_cast<std::size_t>(string - 1)] >= 0)
                strum.notes.push_back(tab(string, chord.frets[static_cast<std::size_t>(string - 1)]));
        builder.bar().beats(4, strum);
        tesk::Beat& first = builder.last().beats.front();
        first.chordName = chord.name;
        if (bar % 2 == 0)
            first.chord = tesk::Json{{"name", chord.name},
                                     {"strings", tesk::Json(chord.frets)},
                                     {"firstFret", 1},
                                     {"newFormat", true}};
        first.text = bar % 3 == 0 ? "D DU UDU" : "D D DU";
    }
    tesk::Score score = scoreOf({builder.build()});
    tesk::Json& settings = score.document["song"]["tracks"][0]["settings"];
    settings["diagramsInScore"] = true;
    settings["diagramsAreBelow"] = true;
    return std::make_shared<const tesk::Score>(std::move(score));
}

enum class ChartLayout { HorizontalScreen, Page };

// `first`: every paint is the first after a layout, which places the marks over the staff anew.
void paintChordChart(benchmark::State& state, ChartLayout layout, bool first = false)
{
    windowApplication();
    static const QString family =
        tesk::engraving::registerMusicFont(QApplication::applicationDirPath() + "/assets/Tesk.ttf");
    if (family.isEmpty()) {
        state.SkipWithError("no music font beside the benchmark");
        return;
    }
    ScorePage page;
    page.musicFontFamily = family;
    page.pagedLayout = layout == ChartLayout::Page;
    page.horizontalLayout = layout == ChartLayout::HorizontalScreen;
    page.viewportWidth = 1366;
    page.viewportHeight = 400;
    page.setScore(chordChart(1000));
    page.relayout(false);
    if (!page.layoutError.empty() || page.rows.empty() || page.measureRows.empty()) {
        state.SkipWithError(page.layoutError.empty() ? "the layout made no rows" : page.layoutError.c_str());
        return;
    }
    QRectF exposed;
    if (layout == ChartLayout::Page) {
        exposed = page.pages.front();
    } else {
        const MeasureBox& middle = page.measureRows.front().at(500);
        const double scale = page.layoutScale();
        exposed = QRectF(page.systemLeft + middle.x, 0, 1366 / scale, 400 / scale);
    }
    const double scale = page.layoutScale();
    QImage image((exposed.size() * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
    const auto repaint = [&] {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.scale(scale, scale);
        painter.translate(-exposed.topLeft());
        page.paintScore(painter, exposed);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    };
    // What the first paint after a layout fills in once is not what every repaint costs.
    repaint();
    for (auto _ : state) {
        if (first) {
            state.PauseTiming();
            page.rowLabelCache.clear();
            state.ResumeTiming();
        }
        repaint();
    }
    state.counters["rows"] = static_cast<double>(page.rows.size());
    state.counters["bars_in_first_row"] = static_cast<double>(page.measureRows.front().size());
}

void BM_PaintChordChartScreenInHorizontalLayout(benchmark::State& state)
{
    paintChordChart(state, ChartLayout::HorizontalScreen);
}
BENCHMARK(BM_PaintChordChartScreenInHorizontalLayout)->Unit(benchmark::kMillisecond);

void BM_PaintChordChartPageInPageLayout(benchmark::State& state)
{
    paintChordChart(state, ChartLayout::Page);
}
BENCHMARK(BM_PaintChordChartPageInPageLayout)->Unit(benchmark::kMillisecond);

void BM_FirstPaintOfTheChordChartInHorizontalLayout(benchmark::State& state)
{
    paintChordChart(state, ChartLayout::HorizontalScreen, true);
}
BENCHMARK(BM_FirstPaintOfTheChordChartInHorizontalLayout)->Unit(benchmark::kMillisecond);

void BM_FirstPaintOfTheChordChartPage(benchmark::State& state)
{
    paintChordChart(state, ChartLayout::Page, true);
}
BENCHMARK(BM_FirstPaintOfTheChordChartPage)->Unit(benchmark::kMillisecond);

}
