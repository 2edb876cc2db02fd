// Page 1 of several corpus scores, painted into PNG files beside the test binary for a person to look at; the
// checks say that ink landed on the page and that every bar laid out on page 1 was drawn.
#include "first_page_checks.h"
#include "first_page_image.h"
#include "gui_test_main.h"
#include "view_score_builder.h"

#include "formats/gp/read_score.h"
#include "view/score_page.h"
#include "tests/common/corpus_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

namespace tesk::testing {
namespace {

// Paints page 1 at twice the layout size and reports whether any ink (non-paper pixel) landed on it.
bool paintFirstPage(ScorePage& page, const QString& file)
{
    const QImage image = firstPageImage(page);
    if (image.isNull())
        return false;
    image.save(file);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixelColor(x, y).lightness() < 128)
                return true;
    return false;
}

std::unique_ptr<ScorePage> laidOut(std::shared_ptr<const Score> score)
{
    const QString family = musicFamily();
    auto page = std::make_unique<ScorePage>();
    page->musicFontFamily = family;
    page->printLayout = true;
    page->zoom = 1.0;
    page->setScore(std::move(score));
    page->relayout(false);
    return page;
}

TEST(PaintPictures, CorpusScoresPaintTheirFirstPage)
{
    const QDir folder(corpusFolder() + "/gp5");
    ASSERT_TRUE(folder.exists()) << "corpus folder not found: " << folder.path().toStdString() << "; set TESK_CORPUS";
    QDir().mkpath("paint_pictures");
    const QStringList names{"001_Funky_Guy.gp5", "full-song.gp5", "canon.gp5", "grace.gp5", "Harmonics.gp5",
                            "Slides.gp5", "Directions.gp5", "Key.gp5", "Strokes.gp5", "Tie.gp5"};
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(QFileInfo::exists(path)) << "missing corpus score";
        auto score = std::make_shared<const Score>(gp::readFile(path));
        auto page = laidOut(score);
        EXPECT_TRUE(paintFirstPage(*page, "paint_pictures/" + QFileInfo(name).completeBaseName() + ".png"));
        EXPECT_FALSE(firstPageBars(*page).empty());
        EXPECT_EQ(barsWithoutTheirNumber(*page, recordFirstPage(*page)), std::vector<int>{});
    }
}

}
}
