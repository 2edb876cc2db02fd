// The generated 1,000-bar, 10-track score put on pages: a page setup change up to the repainted preview (target
// 400 ms), the way back on Cancel (300 ms), the PDF export of the first track (5 s, with pages and peak memory),
// a print preview refresh (3 s), and the ASCII tablature of one 1,000-bar track (20 ms); and the PDF export of the
// corpus score canon.gp5, 13 pages, with the size of its document.
#include "bench/bench_scores.h"
#include "export/ascii_tab.h"
#include "export/page_output.h"
#include "tests/window/window_test_app.h"
#include "view/music_outline.h"
#include "view/score_page.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using tesk::Json;

struct OutputScore {
    std::shared_ptr<const tesk::Score> score;
    std::unique_ptr<ScorePage> page;

    OutputScore()
    {
        tesk::testing::windowApplication();
        page = std::make_unique<ScorePage>();
        score = std::shared_ptr<const tesk::Score>(tesk::bench::generatedScore());
        page->musicFontFamily =
            tesk::engraving::registerMusicFont(QApplication::applicationDirPath() + QStringLiteral("/assets/Tesk.ttf"));
        page->setScore(score);
        page->relayout(false);
    }

    // What the screen shows after a layout: the first page, painted.
    void paintFirstPage()
    {
        const QRectF first = page->pages.front();
        QImage image(first.size().toSize(), QImage::Format_RGB32);
        QPainter painter(&image);
        painter.translate(-first.topLeft());
        page->paintScore(painter, first);
    }
};

OutputScore& outputScore()
{
    static OutputScore shared;
    return shared;
}

// What the window's preview does with each valid state of the page setup editor.
void BM_PageSetupPreview(benchmark::State& state)
{
    OutputScore& output = outputScore();
    Json setup = output.score->document.at("song").at("pageSetup");
    int width = 210;
    for (auto _ : state) {
        setup["pageSize"]["x"] = width = width == 210 ? 216 : 210;
        output.page->setScore(output.score);
        output.page->previewPageSetup(setup);
        output.paintFirstPage();
    }
    output.page->previewPageSetup(nullptr);
}
BENCHMARK(BM_PageSetupPreview)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PageSetupCancel(benchmark::State& state)
{
    OutputScore& output = outputScore();
    Json setup = output.score->document.at("song").at("pageSetup");
    setup["pageSize"]["x"] = 279;
    for (auto _ : state) {
        state.PauseTiming();
        output.page->previewPageSetup(setup);
        state.ResumeTiming();
        output.page->setScore(output.score);
        output.page->previewPageSetup(nullptr);
        output.paintFirstPage();
    }
}
BENCHMARK(BM_PageSetupCancel)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PdfExportFirstTrack(benchmark::State& state)
{
    OutputScore& output = outputScore();
    QTemporaryDir folder;
    std::size_t pages = 0;
    tesk::bench::resetPeakMemory();
    for (auto _ : state) {
        const auto page = createPrintPage(*output.page, 0, true);
        pages = page->pages.size();
        tesk::pageOutput::writePdf(*page, output.score->document.at("song"), folder.filePath("score.pdf"));
    }
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["peak_MiB"] = tesk::bench::peakMemoryMiB();
}
BENCHMARK(BM_PdfExportFirstTrack)->Unit(benchmark::kMillisecond)->Iterations(2);

// The 13 pages of a real score, as File ▸ Export ▸ PDF writes them, and how large the document is.
void BM_PdfExportCanon(benchmark::State& state)
{
    tesk::testing::windowApplication();
    const QString path = corpusFolder() + QStringLiteral("/gp5/canon.gp5");
    if (!QFileInfo::exists(path)) {
        state.SkipWithError("no corpus score gp5/canon.gp5; set TESK_CORPUS");
        return;
    }
    const auto score = std::make_shared<const tesk::Score>(tesk::gp::readFile(path));
    ScorePage screen;
    screen.musicFontFamily =
        tesk::engraving::registerMusicFont(QApplication::applicationDirPath() + QStringLiteral("/assets/Tesk.ttf"));
    screen.setScore(score);
    QTemporaryDir folder;
    const QString target = folder.filePath("canon.pdf");
    std::size_t pages = 0;
    for (auto _ : state) {
        const auto page = createPrintPage(screen, 0, true);
        pages = page->pages.size();
        tesk::pageOutput::writePdf(*page, score->document.at("song"), target);
    }
    state.counters["pages"] = static_cast<double>(pages);
    state.counters["KiB"] = static_cast<double>(QFileInfo(target).size()) / 1024.0;
}
BENCHMARK(BM_PdfExportCanon)->Unit(benchmark::kMillisecond)->Iterations(5);

// A preview refresh draws every page onto the preview's printer; a PDF printer stands in for it here.
void BM_PrintPreviewRefresh(benchmark::State& state)
{
    OutputScore& output = outputScore();
    QTemporaryDir folder;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath("preview.pdf"));
        const auto page = createPrintPage(*output.page, 0, true);
        tesk::pageOutput::printPages(*page, printer);
    }
}
BENCHMARK(BM_PrintPreviewRefresh)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_AsciiTrack(benchmark::State& state)
{
    OutputScore& output = outputScore();
    const Json& song = output.score->document.at("song");
    qsizetype size = 0;
    for (auto _ : state)
        size = tesk::asciiTab::render(song, 0, 80, true).size();
    state.counters["characters"] = static_cast<double>(size);
}
BENCHMARK(BM_AsciiTrack)->Unit(benchmark::kMillisecond);

}
