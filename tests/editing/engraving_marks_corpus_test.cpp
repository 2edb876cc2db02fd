/*
 * Checks on a real score that breaking beams and inverting stems can be seen on the page, not only
 * in the document. For each command the first page is painted before the edit, after it and after
 * undo, and the pictures are compared by their share of differing pixels. The pictures can also be
 * saved for viewing.
 */
#include "editing/effects/engraving_marks.h"

#include "formats/gp/read_score.h"
#include "tests/common/corpus_folder.h"
#include "tests/view/first_page_image.h"

#include "effects_fixture.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace tesk::testing;
using tesk::Json;

// The share of pixels that differ between two pictures of one size.
double differingShare(const QImage& a, const QImage& b)
{
    // Pictures of unequal size count as wholly different. The null test also keeps an empty
    // picture from leading to a division by zero below.
    if (a.size() != b.size() || a.isNull())
        return 1.0;
    long long differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        // Reading a row as QRgb needs pictures with 32 bits per pixel.
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            differing += rowA[x] != rowB[x] ? 1 : 0;
    }
    return static_cast<double>(differing) / (static_cast<double>(a.width()) * a.height());
}

// The layout is redone first, so the picture follows the document as it stands after an edit or
// undo.
QImage pageImage(RecordingHost& host)
{
    host.page().relayout(true);
    return firstPageImage(host.page());
}

// TESK_PICTURES names a folder where the pictures are kept for a person to look at.
void keep(const QImage& image, const char* name)
{
    const QByteArray folder = qgetenv("TESK_PICTURES");
    if (!folder.isEmpty())
        image.save(QDir(QString::fromLocal8Bit(folder)).filePath(QLatin1String(name)));
}

TEST(EngravingMarksCorpus, BrokenBeamsAndInvertedStemsShowOnTheFirstPage)
{
    const QString path = corpusFolder() + QStringLiteral("/gp5/serenade.gp5");
    ASSERT_TRUE(QFileInfo::exists(path)) << "the corpus is missing: " << path.toStdString();
    struct Case {
        const char* id;
        const char* picture;
    } const cases[] = {{"Note_BreakLink", "break-link-after.png"}, {"Note_InvertDirection", "invert-direction-after.png"}};
    for (const Case& c : cases) {
        // The file is read anew for each case, so the second command starts from an unedited
        // score.
        RecordingHost host(tesk::gp::readFile(path));
        ScorePage& page = host.page();
        tesk::editing::setPageCursor(page, {0, 0, 0, 0, 1});
        page.selectionActive = true;
        page.wholeBarSelection = true;
        // Both ticks are bar starts; with the whole-bar flag the range covers the first eight bars
        // in full.
        page.selectionAnchor = {0, host.score->tracks[0].measures[0].start};
        page.selectionEnd = {7, host.score->tracks[0].measures[7].start};
        const QImage before = pageImage(host);
        keep(before, "engraving-before.png");
        const std::string bytes = host.score->document.dump();
        if (QLatin1String(c.id) == QLatin1String("Note_BreakLink"))
            tesk::editing::beamCommand(host, QLatin1String(c.id));
        else
            tesk::editing::notationCommand(host, QLatin1String(c.id));
        ASSERT_EQ(host.stack.entries.size(), 1U) << c.id;
        const QImage after = pageImage(host);
        keep(after, c.picture);
        // On a page of a million pixels, more than a thousand must differ.
        EXPECT_GT(differingShare(before, after), 0.001) << c.id << ": the page shows the change";
        host.stack.undo();
        EXPECT_EQ(host.score->document.dump(), bytes) << c.id;
        // Exact equality with zero is sound here: the share is 0.0 only when no pixel differs.
        EXPECT_EQ(differingShare(before, pageImage(host)), 0.0) << c.id << ": undo gives the page back";
    }
}

}
