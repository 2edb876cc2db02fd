/*
 * Puts the laid-out pages of a score on paper, into a PDF or into PNG images. Each output copies
 * the page rectangles from the ScorePage and has paintScore draw them under a transform that moves
 * a page to the device's origin and scales it. Printing may first change the layout to suit the
 * paper, while the two file exports take it as it stands and encode in memory before writing.
 */
#include "export/page_output.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "export/output_file.h"
#include "export/staged_files.h"
#include "view/document_lookup.h"
#include "view/score_page.h"

namespace tesk::pageOutput {

namespace {

double paperMillimetres(const Json& song, const char* key, double fallback)
{
    const auto setup = song.find("pageSetup");
    if (setup == song.end() || !setup->is_object())
        return fallback;
    const auto size = setup->find("pageSize");
    if (size == setup->end() || !size->is_object())
        return fallback;
    const auto value = size->find(key);
    // The finite check comes before the clamp because the clamp would let NaN through; a finite 20
    // becomes 50 and 5000 becomes 2000.
    if (value == size->end() || !value->is_number() || !std::isfinite(value->get<double>()))
        return fallback;
    return std::clamp(value->get<double>(), 50.0, 2000.0);
}

// Draws one page rectangle into the device's page area: scaled to fit, centred across, at the top.
void drawPage(ScorePage& page, QPainter& painter, const QRectF& rect, const QRectF& area)
{
    // The smaller ratio makes both sides fit: a page of 800 by 1000 in an area of 2000 by 2000
    // gets min(2.5, 2) = 2 and a left offset of (2000 - 1600) / 2 = 200.
    const double scale = std::min(area.width() / rect.width(), area.height() / rect.height());
    painter.save();
    // Points pass through these transforms in reverse: page corner to the origin, then scaling,
    // then the shift into the area. The clip is set after them, so it is in page coordinates.
    painter.translate(area.x() + (area.width() - rect.width() * scale) / 2.0, area.y());
    painter.scale(scale, scale);
    painter.translate(-rect.x(), -rect.y());
    painter.setClipRect(rect, Qt::ReplaceClip);
    painter.fillRect(rect, page.paperColor);
    page.paintScore(painter, rect);
    painter.restore();
}

QString songTitle(const Json& song)
{
    const auto title = song.find("title");
    return title != song.end() && title->is_string() ? QString::fromStdString(title->get<std::string>()) : QString();
}

// Ends the painter whatever happens, so a throw does not leave the device painting.
struct PainterEnd {
    // Held by reference, so the guard must be declared after its painter; it is then destroyed
    // first, while the painter and its device still exist.
    QPainter& painter;
    ~PainterEnd()
    {
        if (painter.isActive())
            painter.end();
    }
};

// Lays the print page out again on the printer's paper when the printer turns it (Landscape chosen for a portrait
// score, or Portrait for a landscape one), so that the pages fill the paper instead of being shrunk onto it.
void layOutOnPrinterPaper(ScorePage& printPage, const QPrinter& printer)
{
    const QRectF area = printer.pageRect(QPrinter::DevicePixel);
    if (printPage.score == nullptr || printPage.pages.empty() || area.isEmpty())
        return;
    const QRectF page = printPage.pages.front();
    if ((area.width() > area.height()) == (page.width() > page.height()))
        return;
    // A setup already being previewed wins over the song's own. Only the page size is changed, and
    // on a copy, so the song keeps its paper.
    Json setup = printPage.previewedPageSetup;
    if (setup.is_null())
        if (const Json* own = lookup::member(lookup::songJson(*printPage.score), "pageSetup"))
            setup = *own;
    if (!setup.is_object())
        setup = Json::object();
    Json& size = setup["pageSize"];
    if (!size.is_object())
        size = Json::object();
    // Both sides are copied out before either is written, otherwise the second write would read
    // the first one's result. 210 by 297 becomes 297 by 210.
    const Json width = size.contains("x") ? size["x"] : Json(210);
    const Json height = size.contains("y") ? size["y"] : Json(297);
    size["x"] = height;
    size["y"] = width;
    printPage.previewPageSetup(std::move(setup));
}

}

// Turns page numbers counted from 1, with 0 for no limit, into a half-open index range. Pages 2 to
// 3 of 5 give first 1 and end 3; 9 to 9 of 5 gives the last page; 4 to 2 gives an empty range.
PageRange printRange(int fromPage, int toPage, int count)
{
    PageRange range;
    range.first = fromPage < 1 ? 0 : std::max(0, std::min(fromPage - 1, count - 1));
    range.end = toPage < 1 ? count : std::min(toPage, count);
    return range;
}

QPageLayout paperLayout(const Json& song)
{
    const double width = paperMillimetres(song, "x", 210.0);
    const double height = paperMillimetres(song, "y", 297.0);
    // QPageLayout expects the size upright and turns it by the orientation, so a song of 297 by
    // 210 goes in as 210 by 297 with Landscape.
    const QPageSize size(QSizeF(std::min(width, height), std::max(width, height)), QPageSize::Millimeter, QString(),
                         QPageSize::FuzzyMatch);
    return QPageLayout(size, width > height ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

void printPages(ScorePage& printPage, QPrinter& printer)
{
    layOutOnPrinterPaper(printPage, printer);
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("Could not start printing or PDF export.");
    const PainterEnd ending{painter};
    // Taken after the relayout above, which can replace the page rectangles.
    const std::vector<QRectF> pages = printPage.pages;
    const PageRange range = printRange(printer.fromPage(), printer.toPage(), static_cast<int>(pages.size()));
    const QRectF area = printer.pageRect(QPrinter::DevicePixel);
    for (int i = range.first; i < range.end; ++i) {
        // begin() has already opened the first sheet, so a new one is asked for only between
        // pages.
        if (i > range.first && !printer.newPage())
            throw std::runtime_error("Could not start the next printed page.");
        drawPage(printPage, painter, pages[static_cast<std::size_t>(i)], area);
    }
}

void writePdf(ScorePage& printPage, const Json& song, const QString& path)
{
    const QString what = QStringLiteral("Could not write the PDF export");
    // The document is made in memory and written in one piece, so that the file on the disk is either the whole
    // document or the older file, never a cut one.
    QByteArray document;
    {
        QBuffer buffer(&document);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("Tesk Rivare"));
        writer.setTitle(songTitle(song));
        if (!writer.setPageLayout(paperLayout(song)))
            outputFile::fail(what, path, QStringLiteral("the paper size is refused"));
        QPainter painter;
        if (!painter.begin(&writer))
            outputFile::fail(what, path, QStringLiteral("the PDF writer could not start"));
        const PainterEnd ending{painter};
        const std::vector<QRectF> pages = printPage.pages;
        // Measured in dots, so the resolution and the layout must be set before this: 210 mm at
        // 1200 dpi is about 9921.
        const QRectF area(QPointF(0, 0), QSizeF(writer.width(), writer.height()));
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (i > 0 && !writer.newPage())
                outputFile::fail(what, path, QStringLiteral("a new page could not be started"));
            drawPage(printPage, painter, pages[i], area);
        }
        // Ending the painter completes the PDF in the buffer, which must happen before the bytes
        // are handed on below. The guard then finds it inactive.
        painter.end();
    }
    outputFile::replace(path, document, what);
}

QSize pngSize(const QRectF& pageRect, double scale)
{
    // The factor 2 matches the painter's scale in writePngPages; a page of 800 by 1100 at scale 1
    // gives 1600 by 2200 pixels. The negated test below also rejects NaN.
    const double width = std::round(pageRect.width() * scale * 2.0);
    const double height = std::round(pageRect.height() * scale * 2.0);
    // In 64 bits (and as doubles before that), so that no product of two page sides can wrap.
    if (!(width >= 0.0 && height >= 0.0 && width <= 1e8 && height <= 1e8)
        || static_cast<long long>(width) * static_cast<long long>(height) > 100'000'000LL)
        throw std::runtime_error("This page is too large to export.");
    return QSize(static_cast<int>(width), static_cast<int>(height));
}

QString pngPagePath(const QString& path, int index, int count)
{
    if (count <= 1)
        return path;
    const QFileInfo info(path);
    // Numbers padded with zeros to the width of the last one, so that a file list sorts the pages in order.
    const int digits = static_cast<int>(QString::number(count).size());
    // arg() applies to the literal alone, so a "%1" in the file name stays as it is. Index 0 of 12
    // for "out/song.v2.png" gives "out/song.v2-01.png", with only the last suffix replaced.
    return info.path() + QLatin1Char('/') + info.completeBaseName()
           + QStringLiteral("-%1.png").arg(index + 1, digits, 10, QLatin1Char('0'));
}

QStringList pngPagePaths(const QString& path, int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths << pngPagePath(path, i, count);
    return paths;
}

void writePngPages(ScorePage& printPage, const QString& path)
{
    const QString what = QStringLiteral("Could not write the PNG export");
    removeStaleStaging(QFileInfo(path).path());
    const std::vector<QRectF> pages = printPage.pages;
    const double scale = printPage.layoutScale();
    const int count = static_cast<int>(pages.size());
    // Renders and encodes one page per call, so only one uncompressed image is held at a time.
    const auto pageImage = [&](const QRectF& rect) {
        QImage image(pngSize(rect, scale), QImage::Format_RGB32);
        // A side that rounds to zero passes pngSize but gives a null image, as does a failed
        // allocation.
        if (image.isNull())
            throw std::runtime_error("This page is too large to export.");
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            const PainterEnd ending{painter};
            painter.scale(2.0 * scale, 2.0 * scale);
            painter.translate(-rect.x(), -rect.y());
            painter.setClipRect(rect, Qt::ReplaceClip);
            painter.fillRect(rect, printPage.paperColor);
            printPage.paintScore(painter, rect);
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            outputFile::fail(what, path, QStringLiteral("the image could not be encoded"));
        return bytes;
    };
    if (count == 1) {
        outputFile::replace(path, pageImage(pages.front()), what);
        return;
    }
    if (count == 0)
        return;
    // A set of pages appears whole: half a set beside an older set would pass for a finished export.
    const QFileInfo info(path);
    StagedFiles staged(info.path(), what, path);
    // pageImage can throw on a later page, and the exception then leaves the loop before commit()
    // is reached.
    for (int i = 0; i < count; ++i)
        staged.add(pngPagePath(path, i, count), pageImage(pages[static_cast<std::size_t>(i)]));
    staged.commit();
}

}
