// Pages on paper and in files: printer ranges, PDF documents read back by poppler, PNG images read back by Qt's
// image reader, and the failures that must not pass as an export.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QTemporaryDir>

#include <vector>

#include <unistd.h>

#include "export/page_output.h"
#include "common/corpus_folder.h"
#include "common/poppler.h"
#include "formats/gp/read_score.h"
#include "export/print_fixture.h"

namespace {

using tesk::Json;
using namespace tesk::testing;
using tesk::pageOutput::printRange;

struct RangeCase {
    const char* name;
    int from;
    int to;
    int count;
    int first;
    int end;
};

TEST(PrintRange, PrinterRangesOfFivePages)
{
    const RangeCase cases[] = {
        {"WholeDocument", 0, 0, 5, 0, 5},          {"TwoToThree", 2, 3, 5, 1, 3},
        {"StartPastTheEndGivesTheLast", 7, 0, 5, 4, 5}, {"EndZeroMeansToTheLast", 3, 0, 5, 2, 5},
        {"EndPastTheDocument", 4, 9, 5, 3, 5},     {"NoPages", 2, 3, 0, 0, 0},
    };
    for (const RangeCase& c : cases) {
        const auto range = printRange(c.from, c.to, c.count);
        EXPECT_EQ(range.first, c.first) << c.name;
        EXPECT_EQ(range.end, c.end) << c.name;
    }
}

TEST(PngOutput, ImageSizeIsTwicePixelsAndBounded)
{
    EXPECT_EQ(tesk::pageOutput::pngSize(QRectF(0, 0, 794, 1123), 1.0), QSize(1588, 2246));
    EXPECT_EQ(tesk::pageOutput::pngSize(QRectF(0, 0, 5000, 5000), 1.0), QSize(10000, 10000));
    EXPECT_THROW(tesk::pageOutput::pngSize(QRectF(0, 0, 5000.5, 5000), 1.0), std::runtime_error);
    // Sides whose product would wrap a 32-bit integer are refused as well.
    EXPECT_THROW(tesk::pageOutput::pngSize(QRectF(0, 0, 40000, 40000), 1.0), std::runtime_error);
    try {
        tesk::pageOutput::pngSize(QRectF(0, 0, 5000.5, 5000), 1.0);
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "This page is too large to export.");
    }
}

TEST(PngOutput, PageFileNames)
{
    EXPECT_EQ(tesk::pageOutput::pngPagePath("/a/b/name.png", 0, 1), "/a/b/name.png");
    EXPECT_EQ(tesk::pageOutput::pngPagePath("/a/b/name.png", 0, 3), "/a/b/name-1.png");
    EXPECT_EQ(tesk::pageOutput::pngPagePath("/a/b/my.song.png", 2, 3), "/a/b/my.song-3.png");
    // Padded to the width of the last number, so that the pages sort in order.
    EXPECT_EQ(tesk::pageOutput::pngPagePath("/a/canon.png", 0, 13), "/a/canon-01.png");
    EXPECT_EQ(tesk::pageOutput::pngPagePath("/a/canon.png", 12, 13), "/a/canon-13.png");
    EXPECT_EQ(tesk::pageOutput::pngPagePath("/a/long.png", 8, 100), "/a/long-009.png");
}

struct PaperCase {
    const char* name;
    int width;
    int height;
    const char* pdfinfoSize; // what pdfinfo reports
};

// The pages of a three-page score as one PDF: as many pages as the layout made, on the score's paper, with the
// title and the page numbers as text.
TEST(PdfOutput, ThreePagesOnTheScoresPaper)
{
    const int bars = barsForPages(3);
    ASSERT_GT(bars, 0);
    const PaperCase papers[] = {
        {"A4Portrait", 210, 297, "595 x 842 pts (A4)"},
        {"LetterPortrait", 216, 279, "612 x 792 pts (letter)"},
        {"A4Landscape", 297, 210, "842 x 595 pts (A4)"},
    };
    QTemporaryDir folder;
    for (const PaperCase& paper : papers) {
        Json document = printDocument(bars);
        document["song"]["pageSetup"]["pageSize"]["x"] = paper.width;
        document["song"]["pageSetup"]["pageSize"]["y"] = paper.height;
        const Json song = document["song"];
        PrintFixture fixture(std::move(document), true);
        const QString path = folder.filePath(QLatin1String(paper.name) + QStringLiteral(".pdf"));
        tesk::pageOutput::writePdf(*fixture.page, song, path);
        EXPECT_EQ(pdfInfo(path, QStringLiteral("Pages")).toInt(), static_cast<int>(fixture.page->pages.size()))
            << paper.name;
        EXPECT_EQ(pdfInfo(path, QStringLiteral("Page size")), QLatin1String(paper.pdfinfoSize)) << paper.name;
        if (fixture.page->pages.size() == 3) {
            const QString text = pdfText(path);
            EXPECT_TRUE(text.contains(QStringLiteral("Export Fixture"))) << paper.name;
            EXPECT_TRUE(text.contains(QStringLiteral("Page 2/3"))) << paper.name;
        }
    }
    // The first page of the A4 document, drawn by poppler, is read in this test's own folder: another run of this
    // test at the same time writes the copy beside the test program, kept there for a person to look at.
    poppler(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                         folder.filePath("A4Portrait.pdf"), folder.filePath("A4Portrait")});
    const QImage first(folder.filePath("A4Portrait-1.png"));
    ASSERT_FALSE(first.isNull());
    QFile::remove(QCoreApplication::applicationDirPath() + "/export_pdf_page-1.png");
    QFile::copy(folder.filePath("A4Portrait-1.png"), QCoreApplication::applicationDirPath() + "/export_pdf_page-1.png");
    // Drawn: far from all white.
    int dark = 0;
    for (int y = 0; y < first.height(); y += 2)
        for (int x = 0; x < first.width(); x += 2)
            dark += qGray(first.pixel(x, y)) < 128;
    EXPECT_GT(dark, 500);
}

TEST(PdfOutput, PrinterRangePrintsTwoOfFive)
{
    const int bars = barsForPages(5);
    ASSERT_GT(bars, 0);
    PrintFixture fixture(printDocument(bars), true);
    ASSERT_EQ(fixture.page->pages.size(), 5u);
    QTemporaryDir folder;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath("range.pdf"));
    printer.setFromTo(2, 3);
    tesk::pageOutput::printPages(*fixture.page, printer);
    EXPECT_EQ(pdfInfo(folder.filePath("range.pdf"), QStringLiteral("Pages")).toInt(), 2);
    const QString text = pdfText(folder.filePath("range.pdf"));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 2/5")));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 3/5")));
    EXPECT_FALSE(text.contains(QStringLiteral("Page 1/5")));
}

// A target that cannot be written: the export fails with its message and an older file stays as it was.
TEST(PdfOutput, UnwritableTargetsFailAndKeepTheOlderFile)
{
    PrintFixture fixture(printDocument(4), true);
    const Json song = fixture.screen->score->document.at("song");
    QTemporaryDir folder;
    const QString locked = folder.filePath("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    const QString older = locked + QStringLiteral("/old.pdf");
    {
        QFile file(older);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("older");
    }
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // The administrator writes into any folder; a folder of the process file system refuses even them.
    const QString readOnly = geteuid() == 0 ? QStringLiteral("/proc/self/export.pdf") : older;
    const struct {
        QString target;
        const char* reason;
    } targets[] = {
        {readOnly, geteuid() == 0 ? "Operation not permitted." : "Permission denied."},
        {folder.path(), "Filename refers to a directory."},
        {older + QStringLiteral("/inside.pdf"), "Not a directory."},
    };
    for (const auto& c : targets) {
        try {
            tesk::pageOutput::writePdf(*fixture.page, song, c.target);
            ADD_FAILURE() << "written: " << c.target.toStdString();
        } catch (const std::runtime_error& error) {
            // Where and why, so that the user knows what to change.
            EXPECT_EQ(error.what(), "Could not write the PDF export to \"" + c.target.toStdString() + "\": " + c.reason);
        }
    }
    QFile file(older);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("older"));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// PNG pages keep the page defaults whatever the screen shows: white paper and grey staff lines.
TEST(PngOutput, PagesAreWhiteWithGreyStaffLines)
{
    QTemporaryDir folder;
    struct Case {
        const char* name;
        int bars;
        std::size_t pages;
    };
    const int threePages = barsForPages(3);
    ASSERT_GT(threePages, 0);
    // Eight bars fill a whole line, whose staff runs from margin to margin (a last line's staff stops at its final
    // bar line, so two bars alone would not reach across the page).
    for (const Case& c : {Case{"OnePage", 8, 1}, Case{"ThreePages", threePages, 3}}) {
        Json document = printDocument(c.bars);
        PrintFixture fixture(std::move(document), false, QColor(20, 20, 20));
        ASSERT_EQ(fixture.page->pages.size(), c.pages) << c.name;
        const QString chosen = folder.filePath(QLatin1String(c.name) + QStringLiteral(".png"));
        tesk::pageOutput::writePngPages(*fixture.page, chosen);
        const QDir dir(folder.path());
        const QStringList written = dir.entryList({QLatin1String(c.name) + QStringLiteral("*.png")}, QDir::Files, QDir::Name);
        if (c.pages == 1) {
            EXPECT_EQ(written, QStringList{QLatin1String(c.name) + QStringLiteral(".png")}) << c.name;
        } else {
            EXPECT_EQ(written, (QStringList{"ThreePages-1.png", "ThreePages-2.png", "ThreePages-3.png"})) << c.name;
        }
        const QImage image(dir.filePath(written.value(0)));
        ASSERT_FALSE(image.isNull()) << c.name;
        const QRectF rect = fixture.page->pages.front();
        EXPECT_EQ(image.size(), QSize(qRound(rect.width() * 2), qRound(rect.height() * 2))) << c.name;
        EXPECT_EQ(image.pixelColor(4, 4), QColor(Qt::white)) << c.name;
        // Staff lines: rows of #808080 across the first bars of the page (a short last line stops at its final
        // bar line, so the page's right part may hold none).
        int greyRows = 0;
        for (int y = 0; y < image.height(); ++y) {
            int grey = 0;
            for (int x = image.width() / 12; x < image.width() / 4; ++x)
                grey += image.pixelColor(x, y) == QColor(0x80, 0x80, 0x80);
            greyRows += grey > image.width() / 12;
        }
        EXPECT_GE(greyRows, 10) << c.name;
    }
    QFile::copy(folder.filePath("ThreePages-1.png"), QCoreApplication::applicationDirPath() + "/export_png_page-1.png");
}

TEST(PngOutput, UnwritableFolderFails)
{
    PrintFixture fixture(printDocument(2), false);
    try {
        tesk::pageOutput::writePngPages(*fixture.page, QStringLiteral("/proc/no-such-folder/page.png"));
        ADD_FAILURE() << "written";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "Could not write the PNG export to \"/proc/no-such-folder/page.png\": No such file or directory.");
    }
}

}

namespace {

// The share of one picture's ink (grey below 128) that the other has within one pixel.
double inkFoundNearby(const QImage& ink, const QImage& other)
{
    long long total = 0;
    long long found = 0;
    for (int y = 1; y + 1 < ink.height(); ++y)
        for (int x = 1; x + 1 < ink.width(); ++x) {
            if (qGray(ink.pixel(x, y)) >= 128)
                continue;
            ++total;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = qGray(other.pixel(x + dx, y + dy)) < 128;
            found += near ? 1 : 0;
        }
    return total == 0 ? 0.0 : static_cast<double>(found) / static_cast<double>(total);
}

// A real score of 13 pages: its title is the document's title and every font it uses is embedded. The pages carry
// the music font once, as an embedded font whose glyphs every head, rest, label and wave line use, instead of each
// symbol's outline (which made 2.5 MB), and poppler draws a page as the screen does.
TEST(PdfOutput, CanonIsTitledEmbedsItsFontsAndDrawsWhatTheScreenDraws)
{
    const QString path = corpusFolder() + QStringLiteral("/gp5/canon.gp5");
    ASSERT_TRUE(QFileInfo::exists(path)) << "The corpus score gp5/canon.gp5 is not available; set TESK_CORPUS.";
    Json document = tesk::gp::readFile(path);
    const Json song = document.at("song");
    PrintFixture fixture(std::move(document), true);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("canon.pdf"));
    tesk::pageOutput::writePdf(*fixture.page, song, pdf);
    EXPECT_EQ(pdfInfo(pdf, QStringLiteral("Title")), QStringLiteral("Canon Rock"));
    EXPECT_EQ(pdfInfo(pdf, QStringLiteral("Pages")).toInt(), 13);
    EXPECT_LT(QFileInfo(pdf).size(), 1024 * 1024);
    const QStringList fonts = poppler(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(fonts.isEmpty());
    bool musicFont = false;
    for (const QString& font : fonts) {
        const QStringList columns = font.simplified().split(QLatin1Char(' '));
        ASSERT_GE(columns.size(), 5) << font.toStdString();
        // name, type..., emb, sub, uni, object, generation: emb is the fifth from the end.
        EXPECT_EQ(columns.at(columns.size() - 5), QStringLiteral("yes")) << "embedded: " << font.toStdString();
        musicFont = musicFont || columns.front() == QStringLiteral("Tesk-Regular");
    }
    EXPECT_TRUE(musicFont) << "the music font is one of the document's fonts";
    EXPECT_TRUE(poppler(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                      QStringLiteral("1"), pdf, QStringLiteral("-")})
                    .contains(QStringLiteral("Canon Rock")));

    // Page 2, full of heads, rests, tablature labels and vibrato lines: the screen's drawing at the PNG export's
    // size against poppler's drawing of the PDF page at the same size.
    const QString png = folder.filePath(QStringLiteral("canon.png"));
    tesk::pageOutput::writePngPages(*fixture.page, png);
    const QImage screen(tesk::pageOutput::pngPagePath(png, 1, 13));
    ASSERT_FALSE(screen.isNull());
    const QString picture = folder.filePath(QStringLiteral("page"));
    poppler(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"),
             QStringLiteral("2"), QStringLiteral("-scale-to-x"), QString::number(screen.width()),
             QStringLiteral("-scale-to-y"), QString::number(screen.height()), pdf, picture});
    const QImage printed(picture + QStringLiteral("-02.png"));
    ASSERT_EQ(printed.size(), screen.size());
    EXPECT_GT(inkFoundNearby(screen, printed), 0.98) << "what the screen draws is in the PDF";
    EXPECT_GT(inkFoundNearby(printed, screen), 0.98) << "the PDF draws nothing the screen does not";
}

// The longest run of ink along any row of a picture, as a share of its width.
double widestInkRun(const QImage& image)
{
    int widest = 0;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = qGray(image.pixel(x, y)) < 235 ? run + 1 : 0;
            widest = std::max(widest, run);
        }
    }
    return static_cast<double>(widest) / image.width();
}

// Landscape chosen on the printer for a portrait score: the pages are laid out on the turned paper and their staves
// run across it, instead of a portrait page shrunk into the middle of the landscape sheet. Portrait chosen for a
// landscape score turns the other way.
TEST(PdfOutput, PrinterOrientationLaysOutTurnedPages)
{
    struct Case {
        const char* name;
        int width;
        int height;
        QPageLayout::Orientation printer;
        const char* pdfinfoSize;
    };
    const Case cases[] = {
        {"LandscapePrinterPortraitScore", 210, 297, QPageLayout::Landscape, "842 x 595 pts (A4)"},
        {"PortraitPrinterLandscapeScore", 297, 210, QPageLayout::Portrait, "595 x 842 pts (A4)"},
    };
    QTemporaryDir folder;
    for (const Case& c : cases) {
        Json document = printDocument(24);
        document["song"]["pageSetup"]["pageSize"]["x"] = c.width;
        document["song"]["pageSetup"]["pageSize"]["y"] = c.height;
        PrintFixture fixture(std::move(document), true);
        const QString path = folder.filePath(QLatin1String(c.name) + QStringLiteral(".pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        printer.setPageOrientation(c.printer);
        tesk::pageOutput::printPages(*fixture.page, printer);
        EXPECT_EQ(pdfInfo(path, QStringLiteral("Page size")), QLatin1String(c.pdfinfoSize)) << c.name;
        // The layout's pages have the printer's shape.
        ASSERT_FALSE(fixture.page->pages.empty()) << c.name;
        const QRectF laidOut = fixture.page->pages.front();
        EXPECT_EQ(laidOut.width() > laidOut.height(), c.printer == QPageLayout::Landscape) << c.name;
        const QString picture = folder.filePath(QLatin1String(c.name));
        poppler(QStringLiteral("pdftoppm"),
                {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-f"),
                 QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), path, picture});
        const QImage first(picture + QStringLiteral("-1.png"));
        ASSERT_FALSE(first.isNull()) << c.name;
        // The staves span the paper between its margins; a page shrunk onto turned paper spans well under
        // three quarters of it.
        EXPECT_GT(widestInkRun(first), 0.8) << c.name;
    }
}

}
