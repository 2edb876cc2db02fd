/*
 * Runs whole layout passes of ScorePage over small built scores and checks the geometry that comes
 * out. A test sets the score, the mode flags and the cursor or track on the page, calls relayout,
 * and reads back rows, pages, marks and margins, which hold the state of the latest pass. A pass
 * that fails reports through layoutError instead of throwing, so many tests check that text before
 * they index into the results. Room taken by an added element is measured against a second page
 * laid out without it.
 */
#include "view/score_page.h"

#include "model/defaults.h"
#include "tests/common/environment_scope.h"
#include "view/gui_test_main.h"
#include "view/view_score_builder.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace {

using tesk::Json;
using namespace tesk::testing;

// A track of `bars` bars of four quarters, with a forced line break after every `perSystem` bars (0: none).
tesk::Track quarters(int bars, int perSystem = 0)
{
    TrackBuilder builder;
    for (int i = 0; i < bars; ++i) {
        builder.bar().beats(4, played(4, {tab(3, 2)})); // every bar alike, so every row needs the same room
        // The test for perSystem > 0 comes first because a remainder by zero is undefined. With
        // perSystem 2 the breaks fall on bars 1 and 3, so the second bar of each pair closes its
        // row.
        if (perSystem > 0 && (i + 1) % perSystem == 0)
            builder.last().lineBreak = 1;
    }
    return builder.build();
}

// The score shared as a page holds it, its document given one track object per compiled track as a real score has.
std::shared_ptr<const tesk::Score> shared(tesk::Score score)
{
    Json& tracks = score.document["song"]["tracks"];
    // A copy, not a reference: push_back may move the array's elements while the loop is still
    // adding them.
    const Json first = tracks.empty() ? Json::object() : tracks[0];
    while (tracks.size() < score.tracks.size())
        tracks.push_back(first);
    return std::make_shared<const tesk::Score>(std::move(score));
}

// A validated blank score whose song carries the page setup values given.
std::shared_ptr<const tesk::Score> withPageSetup(const Json& changes)
{
    Json document = tesk::editing::blankScore();
    document["song"]["copyright"] = "Tesk Rivare";
    // merge_patch replaces just the values named and goes into nested objects, so changing the
    // bottom margin leaves the other sides as the blank score has them.
    document["song"]["pageSetup"].merge_patch(changes);
    return std::make_shared<const tesk::Score>(std::move(document));
}

class LayoutPass : public ::testing::Test {
protected:
    // Qt needs an application object before fonts can be used, so it is fetched before a test body
    // lays out a page.
    void SetUp() override { guiApplication(); }
};

TEST_F(LayoutPass, PageSizeComesFromThePageSetup)
{
    struct Case {
        const char* name;
        Json setup;
        double scale, width, height;
    };
    const Case cases[] = {
        {"A4", Json::object(), 1.0, 794, 1123},
        {"proportion 2.0 is used as 1.5", {{"scoreSizeProportion", 2.0}}, 1.5, 529, 748},
        {"letter", {{"pageSize", {{"x", 216}, {"y", 279}}}}, 1.0, 816, 1054},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScorePage page;
        page.score = withPageSetup(c.setup);
        page.relayout(false);
        EXPECT_EQ(page.layoutError, "");
        ASSERT_FALSE(page.pages.empty());
        EXPECT_DOUBLE_EQ(page.pageScale, c.scale);
        EXPECT_DOUBLE_EQ(page.pages[0].width(), c.width);
        EXPECT_DOUBLE_EQ(page.pages[0].height(), c.height);
        // The widget's width is the page in screen size plus 24. At proportion 1.5 that is 529 *
        // 1.5 + 24 = 817.5, which lround takes up to 818, the same as for A4 at scale 1.
        EXPECT_EQ(page.width(), static_cast<int>(std::lround(c.width * c.scale + 24)));
    }
}

TEST_F(LayoutPass, EmptyPageNumberTemplateLeavesTheCopyrightToSetTheBottomMargin)
{
    ScorePage page;
    page.score = withPageSetup({{"pageNumber", ""}, {"pageMargin", {{"bottom", 0}}}});
    page.relayout(false);
    EXPECT_GT(page.bottomMargin, 10.0); // the copyright's two lines + 10
    page.score = withPageSetup({{"pageNumber", ""}, {"copyright", ""}, {"pageMargin", {{"bottom", 0}}}});
    page.relayout(false);
    EXPECT_DOUBLE_EQ(page.bottomMargin, 10.0);
}

TEST_F(LayoutPass, MultitrackRowsGoSystemBySystemThenTrackByTrack)
{
    ScorePage page;
    page.score = shared(scoreOf({quarters(4, 2), quarters(4, 2), quarters(4, 2)}));
    page.multitrack = true;
    page.pagedLayout = false; // parchment: no page regrouping
    // The middle track is chosen so that barRows can be told from a list of first rows. Bars 0 and
    // 1 must point to row 1 and bars 2 and 3 to row 4, the rows of track 1 in the two systems.
    page.currentTrack = 1;
    page.relayout(false);
    ASSERT_EQ(page.layoutError, "");
    ASSERT_EQ(page.rows.size(), 6u);
    EXPECT_EQ(page.rowTracks, (std::vector<int>{0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(page.barRows, (std::vector<int>{1, 1, 4, 4}));
    EXPECT_DOUBLE_EQ(page.rows[1].top, page.rows[0].bottom + 1);
    EXPECT_DOUBLE_EQ(page.rows[2].top, page.rows[1].bottom + 1);
    // Rows of one system stand 1 unit apart, while the next system begins right at the bottom of
    // the last row. Its distance lies inside the row, between top and staffTop.
    EXPECT_DOUBLE_EQ(page.rows[3].top, page.rows[2].bottom);
    // The row gaps: none for the first row, 2 inside a system, 12 for the next system.
    const double plain = page.rows[0].staffTop - page.rows[0].top;
    EXPECT_NEAR(page.rows[1].staffTop - page.rows[1].top, plain + 2, 1e-9);
    EXPECT_NEAR(page.rows[3].staffTop - page.rows[3].top, plain + 12, 1e-9);
    EXPECT_DOUBLE_EQ(page.leftMargin, 54.0);
}

TEST_F(LayoutPass, ScreenWidthLayoutsFollowTheViewport)
{
    struct Case {
        const char* name;
        bool multitrack;
        double rowsWidth;
    };
    // The rows get the viewport's 1000 less 24 for a single track and less 60 for several.
    const Case cases[] = {{"single track", false, 976}, {"multitrack", true, 940}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScorePage page;
        page.score = shared(scoreOf({quarters(30), quarters(30)}));
        page.pagedLayout = false;
        page.verticalLayout = true;
        page.multitrack = c.multitrack;
        page.viewportWidth = 1000;
        page.relayout(false);
        ASSERT_EQ(page.layoutError, "");
        EXPECT_DOUBLE_EQ(page.pages[0].width(), 1000);
        EXPECT_DOUBLE_EQ(page.rowsWidth, c.rowsWidth);
        EXPECT_TRUE(page.titleBlock.blocks.empty());
        EXPECT_GE(page.pages[0].height(), 650);
    }
}

TEST_F(LayoutPass, HorizontalLayoutIsOneRowAsWideAsAllBars)
{
    ScorePage page;
    page.score = shared(scoreOf({quarters(40)}));
    page.pagedLayout = false;
    page.horizontalLayout = true;
    page.viewportWidth = 500;
    page.relayout(false);
    ASSERT_EQ(page.rows.size(), 1u);
    const MeasureBox& last = page.measureRows[0].back();
    // The row's width comes from its bars, so it ends exactly where the last box does, and the
    // viewport of 500 does not limit it.
    EXPECT_DOUBLE_EQ(page.rowsWidth, last.x + last.width);
    EXPECT_DOUBLE_EQ(page.pages[0].width(), 12 + 12 + page.rowsWidth + 60);
}

TEST_F(LayoutPass, SingleTrackRowsBreakAcrossPages)
{
    ScorePage page;
    // The forced breaks give 60 / 2 = 30 rows however wide the bars turn out. The mode flags are
    // left alone, since a page starts out paged and with one track shown.
    page.score = shared(scoreOf({quarters(60, 2)}));
    page.relayout(false);
    ASSERT_EQ(page.layoutError, "");
    ASSERT_EQ(page.rows.size(), 30u);
    ASSERT_GT(page.pages.size(), 1u);
    EXPECT_DOUBLE_EQ(page.pages[1].y(), page.pages[0].bottom() + 10);
    for (std::size_t i = 0; i < page.rows.size(); ++i) {
        const LayoutRow& row = page.rows[i];
        SCOPED_TRACE(i);
        ASSERT_LT(row.page, page.pages.size());
        // The page bottom less the bottom margin is the limit for a row, and pages follow each
        // other down one long sheet with 10 units between them.
        EXPECT_LE(row.bottom, page.pages[row.page].bottom() - page.bottomMargin + 1e-9);
        if (i > 0 && row.page != page.rows[i - 1].page) {
            // The first row of a page starts at its top margin, without the 12-unit gap.
            EXPECT_DOUBLE_EQ(row.top, page.pages[row.page].y() + page.topMargin);
            EXPECT_NEAR(row.staffTop - row.top, page.rows[0].staffTop - page.rows[0].top, 1e-9);
        }
    }
    EXPECT_EQ(page.footerBlocks.size(), page.pages.size());
}

TEST_F(LayoutPass, ShownTrackIsKeptInsideTheScore)
{
    struct Case {
        const char* name;
        int track;
        int shown;
    };
    const Case cases[] = {{"past the end", 5, 1}, {"negative", -3, 0}, {"inside", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScorePage page;
        page.score = shared(scoreOf({quarters(2), quarters(2)}));
        // The number is written straight into the field, so the pass itself has to bring it into
        // range: 5 becomes 1 and -3 becomes 0 with two tracks. The setCurrentTrack call further
        // down must apply the same limits.
        page.currentTrack = c.track;
        EXPECT_NO_THROW(page.relayout(false));
        EXPECT_EQ(page.currentTrack, c.shown);
        EXPECT_EQ(page.rows.size(), 1u);
        page.setCurrentTrack(c.track);
        EXPECT_EQ(page.currentTrack, c.shown);
    }
}

TEST_F(LayoutPass, ScoreWithoutTracksLaysOutAnEmptyPage)
{
    ScorePage page;
    page.score = shared(scoreOf({}));
    // Track 3 of no tracks must not be looked up. This is not an error either: one page remains,
    // 120 high plus its bottom margin.
    page.currentTrack = 3;
    page.relayout(false);
    EXPECT_EQ(page.layoutError, "");
    EXPECT_TRUE(page.rows.empty());
    ASSERT_EQ(page.pages.size(), 1u);
    EXPECT_DOUBLE_EQ(page.pages[0].height(), 120 + page.bottomMargin);
}

TEST_F(LayoutPass, AFailingPassLeavesAnEmptyPageAndSaysWhy)
{
    tesk::Score score = scoreOf({quarters(2)});
    // Text stands where the tempo needs a number, so reading it fails in the middle of the pass.
    score.tracks[0].measures[0].beats[0].mixTableChange = {{"tempo", {{"value", "fast"}, {"duration", 0}}}};
    ScorePage page;
    page.score = shared(std::move(score));
    bool told = false;
    page.onLayoutChanged = [&] { told = true; };
    EXPECT_NO_THROW(page.relayout(false));
    EXPECT_NE(page.layoutError, "");
    // Results gathered before the failure are dropped, so nothing half laid out is left to draw.
    // One page remains and onLayoutChanged is still called, so a listener learns of the failed
    // pass as well.
    EXPECT_TRUE(page.rows.empty() && page.mixMarkers.empty());
    ASSERT_EQ(page.pages.size(), 1u);
    EXPECT_TRUE(told);
}

TEST_F(LayoutPass, TranspositionsOfTheShownTracks)
{
    TrackBuilder drums;
    drums.percussion().bar().beats(4, played(4, {tab(1, 36)}));
    tesk::Track lowered = quarters(1);
    lowered.tuning = {62, 57, 53, 48, 43, 38}; // a whole step down
    ScorePage page;
    page.score = shared(scoreOf({quarters(1), lowered, drums.build()}));
    page.relayout(false);
    // The list has an entry for each track of the score although one track is shown. The lowered
    // tuning is 2 semitones under 64, 59, 55, 50, 45, 40, which gives the 2.
    EXPECT_EQ(page.trackTranspositions, (std::vector<int>{0, 2, 0})); // read as in standard tuning
    page.fixedTransposition = true;
    page.transpositionSemitones = 3;
    page.relayout(false);
    // The fixed value replaces the 2 read from the tuning instead of adding to it, and the
    // percussion track stays at 0.
    EXPECT_EQ(page.trackTranspositions, (std::vector<int>{3, 3, 0}));
}

TEST_F(LayoutPass, ChordDiagramListSitsUnderTheTitle)
{
    tesk::Track track = quarters(2);
    track.measures[0].beats[0].chord = {{"name", "C"}, {"strings", {0, 1, 0, 2, 3, -1}}, {"newFormat", true}};
    // This chord differs from the first just in having show set to false, and it still gets an
    // entry of its own in the list.
    track.measures[1].beats[0].chord = {{"name", "C"}, {"strings", {0, 1, 0, 2, 3, -1}}, {"newFormat", true},
                                        {"show", false}};
    ScorePage plain;
    plain.score = shared(scoreOf({quarters(2)}));
    plain.relayout(false);
    EXPECT_TRUE(plain.chordDiagrams.empty());
    EXPECT_DOUBLE_EQ(plain.diagramBlockHeight, 0.0);

    ScorePage page;
    page.score = shared(scoreOf({track}));
    page.relayout(false);
    ASSERT_EQ(page.chordDiagrams.size(), 2u);
    EXPECT_GT(page.diagramBlockHeight, 0.0);
    EXPECT_DOUBLE_EQ(page.chordDiagrams[0].y, page.titleBottom + 8);
    // The diagram block pushes down what follows it by its own height, the first tempo and the
    // first row alike.
    EXPECT_DOUBLE_EQ(page.firstTempoY, plain.firstTempoY + page.diagramBlockHeight);
    EXPECT_DOUBLE_EQ(page.rows[0].top, plain.rows[0].top + page.diagramBlockHeight);
}

TEST_F(LayoutPass, TempoChangeGivesAMarkAndAnIconOnItsRow)
{
    tesk::Score score = scoreOf({quarters(4, 2)});
    // Bar 2 opens the second row, as the rows hold two bars each, so the mark and the icon are
    // expected on rows[1]. That row already has the 12 units between systems, so the last check
    // asks for more than those.
    score.tracks[0].measures[2].beats[1].mixTableChange = {{"tempo", {{"value", 90}, {"duration", 0}}}};
    ScorePage page;
    page.score = shared(std::move(score));
    page.relayout(false);
    ASSERT_EQ(page.layoutError, "");
    ASSERT_EQ(page.tempoMarks.size(), 1u);
    EXPECT_EQ(page.tempoMarks[0].tempo, 90);
    EXPECT_DOUBLE_EQ(page.tempoMarks[0].y, page.rows[1].tempoLine);
    ASSERT_EQ(page.mixMarkers.size(), 1u);
    EXPECT_DOUBLE_EQ(page.mixMarkers[0].rect.y(), page.rows[1].iconLine);
    // The row with the tempo change has the room of a tempo band above it.
    EXPECT_GT(page.rows[1].staffTop - page.rows[1].top, page.rows[0].staffTop - page.rows[0].top + 12);
}

TEST_F(LayoutPass, AppendCursorStandsAfterTheLastBeatOfAHalfFilledBar)
{
    TrackBuilder builder;
    builder.bar().beats(2, played(4, {tab(1, 0)})).bar().beats(4, played(4, {tab(1, 0)}));
    ScorePage page;
    page.score = shared(scoreOf({builder.build()}));
    page.cursorBar = 0;
    // The bar holds beats 0 and 1, so 2 is the place just after its last beat.
    page.cursorBeat = 2;
    page.relayout(false);
    EXPECT_EQ(page.appendBar, 0);
    // The first bar starts at tick 960 and its two quarters take 960 each, which puts the free
    // place at 960 + 1920 = 2880. The bar's box must have a position for that tick, or the cursor
    // would have no place to stand.
    EXPECT_EQ(page.appendTick, 960 + 1920);
    EXPECT_EQ(page.appendDuration, 960);
    EXPECT_EQ(page.measureRows[0][0].positions.count(960 + 1920), 1u);

    page.cursorBeat = 0;
    page.relayout(false);
    // On an existing beat there is nothing to append, and the values of the earlier pass must be
    // reset to -1.
    EXPECT_EQ(page.appendBar, -1);
    EXPECT_EQ(page.appendTick, -1);
}

}

namespace {

TEST_F(LayoutPass, CachesOfAnotherScoreAreNeverReused)
{
    ScorePage page;
    page.score = shared(scoreOf({quarters(3)}));
    page.relayout(false);
    EXPECT_FALSE(page.extentsCache.empty());
    // Key 7 fits no track of this one-track score, so the entry serves as a marker: it is gone as
    // soon as the caches are cleared.
    page.trackSpacingCaches[7] = SpacingCache{};
    page.relayout(true);
    EXPECT_EQ(page.trackSpacingCaches.count(7), 1u); // same score: kept

    page.score = shared(scoreOf({quarters(2)}));
    // Even a pass that may keep caches has to drop them here. The extents are keyed by the address
    // of a measure, and addresses of a replaced score may dangle or come to belong to other
    // measures.
    page.relayout(true);
    EXPECT_EQ(page.trackSpacingCaches.count(7), 0u);
    EXPECT_EQ(page.extentsCache.size(), 2u); // only the new score's measures
    for (const auto& [measure, entry] : page.extentsCache)
        EXPECT_TRUE(measure == &page.score->tracks[0].measures[0] || measure == &page.score->tracks[0].measures[1]);
}

}

namespace {

TEST_F(LayoutPass, TuningLegendAndCapoMakeRoomAboveTheFirstSystem)
{
    // The legend looks the tuning up in the user library of the settings file: keep it out of the real home.
    const QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // Declared after the directory, so it is destroyed first and the variable no longer points
    // there when the directory is removed.
    const tesk::testing::EnvironmentScope configHome("XDG_CONFIG_HOME", config.path().toStdString());
    struct Case {
        const char* name;
        bool indicate;
        int capo;
        double room;
    };
    const double b = 10.204724311828613;
    const double line = 12.925984067916868;
    const double margin = 13.984251976013184;
    // A capo alone takes about 24.19 units. Six strings take three lines, 3 * 12.93 = 38.78, and
    // the same 24.19 on top, together about 62.97.
    const Case cases[] = {
        {"nothing to show", false, 0, 0.0},
        {"a capo alone", false, 3, b + margin},
        {"the tuning of six strings, standard tuning has no label", true, 0, 3 * line + b + margin},
    };
    ScorePage plain;
    plain.score = shared(scoreOf({quarters(2)}));
    plain.relayout(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tesk::Score score = scoreOf({quarters(2)});
        score.tracks[0].offset = c.capo;
        score.document["song"]["tracks"][0]["indicateTuning"] = c.indicate;
        ScorePage page;
        page.score = shared(std::move(score));
        page.relayout(false);
        // The tempo and the first row must move by the same amount, or the tempo would run into
        // the legend or drift away from its row.
        EXPECT_NEAR(page.rows[0].top - plain.rows[0].top, c.room, 1e-9);
        EXPECT_NEAR(page.firstTempoY - plain.firstTempoY, c.room, 1e-9);
    }
}

}

namespace {

// What a layout shows of a page setup: the pages, their margins and scale, the bars of each row with its top, and
// the texts of the title block and of every footer.
struct ShownPages {
    std::vector<QRectF> pages;
    std::vector<double> margins;
    std::vector<std::vector<int>> rowBars;
    std::vector<double> rowTops;
    QStringList title;
    QStringList footers;
    // The defaulted comparison takes in each member, so a field added later is compared without
    // further work. The numbers in the vectors must match exactly, which holds when both pages go
    // through the same calculation.
    bool operator==(const ShownPages&) const = default;
};

ShownPages shownPages(const ScorePage& page)
{
    ShownPages shown{page.pages,
                     {page.pageScale, page.leftMargin, page.rightMargin, page.topMargin, page.bottomMargin},
                     {}, {}, {}, {}};
    for (const std::vector<MeasureBox>& row : page.measureRows) {
        // The list for a row is opened before its boxes are looked at, so a row without bars still
        // counts in the comparison.
        shown.rowBars.emplace_back();
        for (const MeasureBox& box : row)
            shown.rowBars.back().push_back(box.bar);
    }
    for (const LayoutRow& row : page.rows)
        shown.rowTops.push_back(row.top);
    for (const auto& block : page.titleBlock.blocks)
        shown.title << block.text;
    for (const auto& footer : page.footerBlocks)
        for (const auto& block : footer)
            shown.footers << block.text;
    return shown;
}

TEST_F(LayoutPass, PreviewedPageSetupShowsWhatAScoreCarryingItShowsAndNullGivesTheScoresOwnBack)
{
    // Eighty bars are enough to fill more than one page, so that a new size or scale shows in the
    // page count or the row breaks and not just in the margins.
    tesk::Score base = scoreOf({quarters(80)});
    Json& song = base.document["song"];
    song["title"] = "Preview";
    song["artist"] = "Tesk";
    song["copyright"] = "Rivare";
    const std::shared_ptr<const tesk::Score> opening = shared(base);
    struct Case {
        const char* name;
        Json changes;
    };
    const Case cases[] = {
        {"Letter landscape", {{"pageSize", {{"x", 279}, {"y", 216}}}}},
        {"smaller score within wide margins", {{"scoreSizeProportion", 0.6}, {"pageMargin", {{"left", 40}, {"top", 50}}}}},
        {"page numbers of its own and no title", {{"pageNumber", "Seite %N% von %P%"}, {"headerAndFooter", 510}}},
    };
    ScorePage page;
    page.score = opening;
    page.relayout(false);
    const ShownPages own = shownPages(page);
    ASSERT_GT(own.pages.size(), 1u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts again from the score's own setup in each case, so a preview that kept values of
        // the one before would differ from the reference. previewPageSetup is given the complete
        // setup, not just the changes.
        Json setup = opening->document.at("song").at("pageSetup");
        setup.merge_patch(c.changes);
        // The reference is a copy of the score in which the page setup alone is changed, laid out
        // in the ordinary way.
        tesk::Score carrying = *opening;
        carrying.document["song"]["pageSetup"] = setup;
        ScorePage reference;
        reference.score = std::make_shared<const tesk::Score>(std::move(carrying));
        reference.relayout(false);

        // No relayout call follows: the preview lays the page out itself before shownPages reads
        // it.
        page.previewPageSetup(setup);
        EXPECT_EQ(page.score, opening) << "the preview keeps the score";
        const ShownPages previewed = shownPages(page);
        // Makes sure the case changes something visible; otherwise a preview without effect could
        // match the reference.
        EXPECT_NE(previewed, own);
        EXPECT_EQ(previewed, shownPages(reference));
    }
    // The last case, still shown: its page numbers, and no title above the artist.
    const ShownPages last = shownPages(page);
    EXPECT_TRUE(last.footers.contains(QStringLiteral("Seite 1 von %1").arg(last.pages.size()))) << last.footers.join('|').toStdString();
    EXPECT_EQ(last.title, QStringList{"Tesk"});

    // Null ends the preview and lays out again. The result can equal the first one because the
    // score object was kept throughout.
    page.previewPageSetup(nullptr);
    EXPECT_EQ(shownPages(page), own);
}

}
