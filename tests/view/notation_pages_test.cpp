// Real corpus pages read as a guitarist reads them, measured on what the painter draws: every line opens with
// its clef, the key signature in force and the TAB clef; bar numbers stand clear of notes, ties and accidentals;
// no two texts are written over each other.
#include "painted_score.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace tesk::testing {
namespace {

struct Case {
    const char* file;
    int key;  // key signature in force on every line: flats negative
};

// The filled glyphs drawn inside a rectangle's horizontal band [left, right] and vertical band [top, bottom].
std::vector<QRectF> glyphsWithin(const std::vector<PaintRecord>& records, double left, double right, double top,
                                 double bottom)
{
    std::vector<QRectF> found;
    for (const PaintRecord& record : records)
        if (record.kind == PaintRecord::Path && record.bounds.left() >= left && record.bounds.left() <= right &&
            record.bounds.bottom() >= top && record.bounds.top() <= bottom)
            found.push_back(record.bounds);
    return found;
}

class NotationPages : public ::testing::TestWithParam<Case> {};

TEST_P(NotationPages, EveryLineOpensWithClefKeySignatureAndTabClef)
{
    const PaintedScore painted = paintCorpusScore(GetParam().file);
    const ScorePage& page = *painted.page;
    ASSERT_GE(page.rows.size(), 3u) << "the score must run over several lines";
    const double s = page.staffSpace;
    const double left = page.leftMargin;
    for (std::size_t r = 0; r < page.rows.size(); ++r) {
        SCOPED_TRACE("line " + std::to_string(r + 1));
        const LayoutRow& row = page.rows[r];
        // A treble clef rises above the top line and falls below the bottom one, at the line's very start.
        const auto clefs = glyphsWithin(painted.records, left, left + 12, row.staffTop, row.staffTop + 4 * s);
        EXPECT_TRUE(std::any_of(clefs.begin(), clefs.end(), [&](const QRectF& box) {
            return box.top() < row.staffTop && box.bottom() > row.staffTop + 4 * s;
        })) << "no clef";
        // The key signature follows the clef, one accidental for each of the key's sharps or flats.
        const int accidentals = std::abs(GetParam().key);
        const auto keys = glyphsWithin(painted.records, left + 20, left + 30, row.staffTop - s, row.staffTop + 4 * s);
        const bool keyShown = std::any_of(keys.begin(), keys.end(), [&](const QRectF& box) {
            return box.width() >= 4 + (accidentals - 1) * 5.5 && box.width() <= accidentals * 7.5 &&
                   box.height() < 4 * s;
        });
        EXPECT_TRUE(accidentals == 0 || keyShown) << "no key signature of " << accidentals << " accidentals";
        // "TAB" written down the tablature's start, centred on its lines, where the track shows its tablature.
        if (!page.showTab)
            continue;
        const double tabMiddle = row.tabTop + 2.5 * page.tabLineSpacing;
        const auto tabs = glyphsWithin(painted.records, left, left + 12, row.tabTop, row.tabTop + 5 * page.tabLineSpacing);
        EXPECT_TRUE(std::any_of(tabs.begin(), tabs.end(), [&](const QRectF& box) {
            return std::abs(box.center().y() - tabMiddle) < 3 && box.height() > 2 * page.tabLineSpacing;
        })) << "no TAB clef";
    }
}

TEST_P(NotationPages, BarNumbersStandClearOfNotesTiesAndAccidentals)
{
    const PaintedScore painted = paintCorpusScore(GetParam().file);
    const ScorePage& page = *painted.page;
    int numbers = 0;
    for (std::size_t r = 0; r < page.measureRows.size(); ++r) {
        for (const MeasureBox& box : page.measureRows[r]) {
            const double x = page.systemLeft + box.x + 3;
            const QString text = QString::number(box.bar + 1);
            for (const PaintRecord& record : painted.records) {
                if (record.kind != PaintRecord::Text || record.text != text || std::abs(record.bounds.x() - x) > 0.5 ||
                    std::abs(record.bounds.y() - page.rows[r].staffTop) > 40)
                    continue;
                ++numbers;
                const QRectF number = textBox(record).adjusted(0.5, 0.5, -0.5, -0.5);
                for (const PaintRecord& other : painted.records)
                    if (other.kind == PaintRecord::Path && other.bounds.intersects(number))
                        ADD_FAILURE() << "bar " << box.bar + 1 << " number over ink at (" << other.bounds.x() << ", "
                                      << other.bounds.y() << ")";
            }
        }
    }
    EXPECT_GT(numbers, 20);
}

TEST_P(NotationPages, NoTwoTextsOverlap)
{
    const PaintedScore painted = paintCorpusScore(GetParam().file);
    struct Written {
        QString text;
        QRectF box;
        bool music;  // a time signature's digits, in the music font
    };
    std::vector<Written> texts;
    for (const PaintRecord& record : painted.records)
        if (record.kind == PaintRecord::Text && !record.text.trimmed().isEmpty())
            texts.push_back({record.text, textBox(record).adjusted(0.5, 0.5, -0.5, -0.5),
                             record.font.family() == musicFamily()});
    ASSERT_GT(texts.size(), 20u);
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            // The two numbers of a time signature are one sign, engraved touching.
            if (texts[i].box.intersects(texts[j].box) && !(texts[i].music && texts[j].music))
                ADD_FAILURE() << '"' << texts[i].text.toStdString() << "\" and \"" << texts[j].text.toStdString()
                              << "\" overlap at (" << texts[i].box.x() << ", " << texts[i].box.y() << ")";
}

// Every page painted at twice the layout size, on white paper and on the dark theme's paper, into PNG files beside
// the test binary for a person to read; each page must carry ink of the theme's colour.
TEST_P(NotationPages, PagesArePaintedInLightAndDarkThemes)
{
    PaintedScore painted = paintCorpusScore(GetParam().file);
    ScorePage& page = *painted.page;
    QDir().mkpath("notation_pages");
    const std::string name = QFileInfo(GetParam().file).completeBaseName().toStdString();
    struct Theme {
        const char* name;
        QColor paper, ink;
    };
    for (const Theme& theme : {Theme{"light", Qt::white, Qt::black}, Theme{"dark", QColor(30, 30, 30), Qt::white}}) {
        page.paperColor = theme.paper;
        page.textColor = theme.ink;
        for (std::size_t p = 0; p < page.pages.size(); ++p) {
            const QRectF sheet = page.pages[p];
            QImage image(QSize(int(sheet.width() * 2), int(sheet.height() * 2)), QImage::Format_RGB32);
            image.fill(theme.paper);
            {
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing, true);
                painter.scale(2, 2);
                painter.translate(-sheet.topLeft());
                page.paintScore(painter, sheet);
            }
            image.save(QString::fromStdString("notation_pages/" + name + "-" + theme.name + "-" + std::to_string(p + 1) +
                                              ".png"));
            int inked = 0;
            for (int y = 0; y < image.height(); y += 2)
                for (int x = 0; x < image.width(); x += 2)
                    inked += std::abs(qGray(image.pixel(x, y)) - qGray(theme.ink.rgb())) < 40 ? 1 : 0;
            EXPECT_GT(inked, 2000) << theme.name << " page " << p + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, NotationPages,
                         ::testing::Values(Case{"gpx/full-song.gpx", -1}, Case{"gp5/canon.gp5", 0}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.file).find("canon") != std::string::npos ? "Canon"
                                                                                                   : "FullSong";
                         });

}
}
