// Painting one full A4 page of a dense score into an image at device pixel ratio 1 (target: under 30 ms).
#include "tests/window/window_test_app.h"
#include "model/defaults.h"
#include "model/measure.h"
#include "model/score.h"
#include "model/ticks.h"
#include "view/music_outline.h"
#include "view/score_page.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using tesk::testing::windowApplication;

tesk::Note note(int string, int fret)
{
    tesk::Note made;
    made.string = string;
    made.fret = fret;
    made.type = 1;
    return made;
}

// Sixteenths in chords of two and three notes, with a bar of eighth triplets every fourth bar.
std::shared_ptr<const tesk::Score> denseScore(int bars)
{
    tesk::Track track;
    track.stringCount = 6;
    track.tuning = {64, 59, 55, 50, 45, 40};
    int start = 960;
    for (int b = 0; b < bars; ++b) {
        tesk::Measure bar;
        bar.start = start;
        bar.length = 3840;
        bar.keyAccidentals = (b / 8) % 3 - 1;
        const bool triplets = b % 4 == 3;
        const int count = triplets ? 12 : 16;
        const int ticks = triplets ? 320 : 240;
        for (int i = 0; i < count; ++i) {
            tesk::Beat beat;
            beat.status = 1;
            beat.durationValue = triplets ? 8 : 16;
            if (triplets) {
                beat.tupletEnters = 3;
                beat.tupletTimes = 2;
            }
            beat.start = start + i * ticks;
            beat.ticks = ticks;
            beat.notes = {note(1 + i % 3, (i * 3 + b) % 15), note(4 + i % 2, (i + b) % 12)};
            if (i % 4 == 0)
                beat.notes.push_back(note(6, (b + i) % 5));
            bar.beats.push_back(beat);
        }
        track.measures.push_back(bar);
        start += 3840;
    }
    auto score = std::make_shared<tesk::Score>(tesk::editing::blankScore());
    score->barCount = bars;
    score->tracks = {track};
    return score;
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
