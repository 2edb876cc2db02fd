// Bends and tremolo bars on real pages: a sampler of every kind of bend and tremolo-bar movement, in the three
// display modes, and page 1 of corpus scores that bend, painted into PNG files beside the test binary for a
// person to look at. The checks say that the figures and every bar of page 1 were drawn and that no amount text
// lies on a fret number.
#include "first_page_image.h"
#include "gui_test_main.h"
#include "first_page_checks.h"
#include "recording_paint_device.h"
#include "view_score_builder.h"

#include "formats/gp/read_score.h"
#include "view/score_page.h"
#include "tests/common/corpus_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace tesk::testing {
namespace {

std::vector<BendPoint> curve(std::initializer_list<std::pair<int, int>> positionValues)
{
    std::vector<BendPoint> result;
    for (const auto& [position, value] : positionValues)
        result.push_back({position, value, false});
    return result;
}

Note bentNote(int string, int fret, std::vector<BendPoint> bend)
{
    Note note = tab(string, fret);
    note.bend = std::move(bend);
    return note;
}

Beat bentBeat(int value, std::initializer_list<Note> notes) { return played(value, notes); }

Beat whammy(int value, std::initializer_list<Note> notes, std::vector<BendPoint> points)
{
    Beat beat = played(value, notes);
    beat.tremoloBar = std::move(points);
    return beat;
}

// Half, full, bend and release, pre-bend; pre-bend and release, quarter tone, several points, a double stop;
// tremolo-bar dips, holds and rises; short bends in eighths.
std::shared_ptr<const Score> bendSampler()
{
    TrackBuilder track;
    track.bar()
        .beat(bentBeat(4, {bentNote(3, 7, curve({{0, 0}, {6, 2}}))}))
        .beat(bentBeat(4, {bentNote(2, 8, curve({{0, 0}, {6, 4}}))}))
        .beat(bentBeat(4, {bentNote(2, 10, curve({{0, 0}, {4, 4}, {8, 4}, {12, 0}}))}))
        .beat(bentBeat(4, {bentNote(1, 12, curve({{0, 4}, {12, 4}}))}));
    track.bar()
        .beat(bentBeat(4, {bentNote(2, 15, curve({{0, 4}, {6, 4}, {12, 0}}))}))
        .beat(bentBeat(4, {bentNote(3, 5, curve({{0, 0}, {6, 1}}))}))
        .beat(bentBeat(4, {bentNote(3, 9, curve({{0, 0}, {3, 2}, {6, 6}, {9, 3}}))}))
        .beat(bentBeat(4, {bentNote(2, 10, curve({{0, 0}, {6, 4}})), bentNote(3, 9, curve({{0, 0}, {6, 2}}))}));
    track.bar()
        .beat(whammy(4, {tab(6, 0)}, curve({{0, 0}, {6, -4}, {12, 0}})))
        .beat(whammy(4, {tab(5, 2), tab(4, 2)}, curve({{0, 0}, {6, -8}, {12, -8}})))
        .beat(whammy(4, {tab(3, 2)}, curve({{0, 0}, {4, 2}, {8, 2}, {12, 0}})))
        .beat(whammy(4, {tab(4, 0)}, curve({{0, -4}, {12, 0}})));
    track.bar()
        .beat(bentBeat(8, {bentNote(2, 8, curve({{0, 0}, {6, 4}}))}))
        .beat(bentBeat(8, {bentNote(2, 8, curve({{0, 4}, {12, 0}}))}))
        .beat(bentBeat(8, {bentNote(3, 7, curve({{0, 0}, {6, 2}, {12, 2}}))}))
        .beat(played(8, {tab(1, 5)}))
        .beat(bentBeat(4, {bentNote(2, 7, curve({{0, 0}, {6, 3}}))}))
        .beat(whammy(4, {tab(1, 0), tab(2, 0)}, curve({{0, 0}, {6, -2}})));
    return std::make_shared<const Score>(scoreOf({track.build()}));
}

std::unique_ptr<ScorePage> laidOut(std::shared_ptr<const Score> score, bool hideNotation, bool hideTab)
{
    auto page = std::make_unique<ScorePage>();
    page->musicFontFamily = musicFamily();
    page->printLayout = true;
    page->hideNotation = hideNotation;
    page->hideTab = hideTab;
    page->setScore(std::move(score));
    page->relayout(false);
    return page;
}

// Paints page 1 at twice the layout size into a PNG file.
void savePicture(ScorePage& page, const QString& file)
{
    ASSERT_FALSE(page.pages.empty());
    EXPECT_TRUE(firstPageImage(page).save(file));
}

bool isAmount(const QString& text)
{
    return text == "full" || text.contains('/') || text.startsWith(QChar(0x2212)) || text == "1" || text == "2";
}

TEST(BendPictures, SamplerShowsEveryFigureInEachDisplayMode)
{
    QDir().mkpath("bend_pictures");
    struct Mode {
        const char* name;
        bool hideNotation;
        bool hideTab;
    };
    const Mode modes[] = {{"both", false, false}, {"tablature", true, false}, {"notation", false, true}};
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        auto page = laidOut(bendSampler(), mode.hideNotation, mode.hideTab);
        savePicture(*page, QStringLiteral("bend_pictures/sampler-%1.png").arg(mode.name));
        int fulls = 0;
        int tremoloDips = 0;
        for (const PaintRecord& record : recordFirstPage(*page)) {
            if (record.kind == PaintRecord::Text && record.text == "full")
                ++fulls;
            if (record.kind == PaintRecord::Text && record.text == QString(QChar(0x2212)) + "2")
                ++tremoloDips;
        }
        // Full bends: bar 1 (two), bar 2 (pre-bend and release, double stop), bar 4 (up, pre-bent release).
        EXPECT_EQ(fulls, 7);
        EXPECT_EQ(tremoloDips, 1) << "the held two-tone dip is labelled once";
    }
}

TEST(BendPictures, AmountTextsStayClearOfFretNumbers)
{
    auto page = laidOut(bendSampler(), true, false);
    const std::vector<PaintRecord> records = recordFirstPage(*page);
    std::vector<QRectF> frets;
    for (const PaintRecord& record : records)
        if (record.kind == PaintRecord::Path && record.pen.style() == Qt::NoPen &&
            record.bounds.top() > page->rows.front().tabTop - 6)
            frets.push_back(record.bounds);
    int amounts = 0;
    for (const PaintRecord& record : records) {
        if (record.kind != PaintRecord::Text || !isAmount(record.text))
            continue;
        ++amounts;
        // A 9-pixel text on its baseline.
        const QRectF text(record.bounds.left(), record.bounds.top() - 7, 4.5 * record.text.size(), 7);
        for (const QRectF& fret : frets)
            EXPECT_FALSE(text.intersects(fret)) << record.text.toStdString() << " at " << record.bounds.left()
                                                << "," << record.bounds.top();
    }
    EXPECT_GT(amounts, 10);
}

// Page 1 of corpus scores that bend draws every bar laid out on it and labels the bends and tremolo-bar
// movements that start on it.
TEST(BendPictures, CorpusScoresWithBendsPaintTheirFirstPage)
{
    const QDir folder(corpusFolder());
    ASSERT_TRUE(folder.exists()) << "corpus folder not found: " << folder.path().toStdString() << "; set TESK_CORPUS";
    QDir().mkpath("bend_pictures");
    const QStringList names{"gp3/bends.gp3", "gp/bends.gp", "gp/bends-2.gp", "gp/bends-advanced.gp",
                            "gp/tremolo-bar.gp", "gp/bend-vibrato.gp", "gp5/full-song.gp5"};
    int bendsOnFirstPages = 0;
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(QFileInfo::exists(path)) << "missing corpus score";
        auto page = laidOut(std::make_shared<const Score>(gp::readFile(path)), false, false);
        savePicture(*page, "bend_pictures/" + QFileInfo(name).completeBaseName() + "-" + QFileInfo(name).suffix() +
                               ".png");
        const std::vector<PaintRecord> records = recordFirstPage(*page);
        EXPECT_EQ(barsWithoutTheirNumber(*page, records), std::vector<int>{});
        int bends = 0;
        const Track& track = page->score->tracks[std::size_t(page->currentTrack)];
        for (const int bar : firstPageBars(*page))
            for (const Beat& beat : track.measures[std::size_t(bar)].beats)
                bends += int(!beat.tremoloBar.empty())
                    + int(std::count_if(beat.notes.begin(), beat.notes.end(), [](const Note& n) { return !n.bend.empty(); }));
        const auto amounts = std::count_if(records.begin(), records.end(), [](const PaintRecord& record) {
            return record.kind == PaintRecord::Text && isAmount(record.text);
        });
        if (bends > 0) {
            EXPECT_GT(amounts, 0) << bends << " bends and tremolo-bar movements on page 1 but no amount drawn";
        }
        bendsOnFirstPages += bends;
    }
    EXPECT_GT(bendsOnFirstPages, 0);
}


// The dives, dips and rises of a version 7 file whose whammy bar is stored as a "Whammy" element appear on
// page 1 as tremolo-bar figures with their amounts: dives below the note and a rise above it.
TEST(BendPictures, TremoloBarFileDrawsItsDivesOnPageOne)
{
    const QString path = QDir(corpusFolder()).filePath("gp/tremolo-bar.gp");
    ASSERT_TRUE(QFileInfo::exists(path)) << "missing corpus score " << path.toStdString() << "; set TESK_CORPUS";
    auto page = laidOut(std::make_shared<const Score>(gp::readFile(path)), false, false);
    QDir().mkpath("bend_pictures");
    savePicture(*page, "bend_pictures/tremolo-bar-whammy-gp.png");
    int whammyBeats = 0;
    const Track& track = page->score->tracks[std::size_t(page->currentTrack)];
    for (const int bar : firstPageBars(*page))
        for (const Beat& beat : track.measures[std::size_t(bar)].beats)
            whammyBeats += int(!beat.tremoloBar.empty());
    EXPECT_GE(whammyBeats, 10);
    int dives = 0;
    int rises = 0;
    for (const PaintRecord& record : recordFirstPage(*page)) {
        if (record.kind != PaintRecord::Text || !isAmount(record.text))
            continue;
        ++(record.text.startsWith(QChar(0x2212)) ? dives : rises);
    }
    EXPECT_GE(dives, 5);
    EXPECT_GE(rises, 1);
}

}
}
