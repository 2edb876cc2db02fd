// Painting one full A4 page of a dense score into an image at device pixel ratio 1 (target: under 30 ms).
#include "bench/bench_scores.h"
#include "tests/window/window_test_app.h"
#include "view/music_outline.h"
#include "view/score_page.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using tesk::testing::windowApplication;

// Sixteenths in chords of two and three notes, with a bar of eighth triplets every fourth bar.
std::shared_ptr<const tesk::Score> denseScore(int bars)
{
    tesk::bench::DenseShape shape;
    shape.tripletBars = true;
    shape.keyChanges = true;
    return std::make_shared<const tesk::Score>(tesk::testing::scoreOf({tesk::bench::denseTrack(bars, shape)}));
}

void BM_PaintDenseA4Page(benchmark::State& state)
{
    windowApplication();
    static const QString family =
        tesk::engraving::registerMusicFont(QApplication::applicationDirPath() + "/assets/Tesk.ttf");
    ScorePage page;
    page.musicFontFamily = family;
    page.printLayout = true;
    page.setScore(denseScore(200));
    page.relayout(false);
    if (page.pages.empty()) {
        state.SkipWithError("the layout made no pages");
        return;
    }
    const QRectF first = page.pages.front();
    QImage image(first.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    std::size_t boxes = 0;
    for (std::size_t r = 0; r < page.rows.size(); ++r)
        if (page.rows[r].page == 0 && r < page.measureRows.size())
            boxes += page.measureRows[r].size();
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.translate(-first.topLeft());
        page.paintScore(painter, first);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["bars_on_page"] = static_cast<double>(boxes);
}
BENCHMARK(BM_PaintDenseA4Page)->Unit(benchmark::kMillisecond);

}
