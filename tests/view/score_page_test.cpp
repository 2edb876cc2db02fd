/*
 * Pins down how a ScorePage starts out, decides what a track displays, lays itself out and passes
 * its settings to a print or export page. The tests write the page's fields directly and then call
 * one step, such as applyTrackDisplay, relayout or createPrintPage, which works from those fields.
 * Page rectangles and the widget's size come from relayout, so tests that measure or paint a page
 * call it first, while createPrintPage returns a page already laid out. Expected values are
 * written as plain numbers, so a changed margin, default or rounding shows up here.
 */
#include "view/score_page.h"

#include "model/defaults.h"
#include "view/gui_test_main.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using tesk::Json;

// A validated blank score (one six-string track, one bar) whose first track carries the given settings object;
// a null `settings` removes the key altogether.
std::shared_ptr<const tesk::Score> scoreWithSettings(const Json& settings)
{
    Json document = tesk::editing::blankScore();
    // A reference into document, so the settings have to be edited before document is moved into
    // the Score below. Each at() throws if the blank score stops having a song with a first track,
    // which ends the test instead of adding the missing keys.
    Json& track = document.at("song").at("tracks").at(0);
    if (settings.is_null())
        track.erase("settings");
    else
        track["settings"] = settings;
    return std::make_shared<const tesk::Score>(std::move(document));
}

// Keeps the settings of the blank score as they come, for tests that need a score but don't care
// about track display.
std::shared_ptr<const tesk::Score> blankScore()
{
    return std::make_shared<const tesk::Score>(tesk::editing::blankScore());
}

class ScorePageTest : public ::testing::Test {
protected:
    // Qt needs an application object before the first widget is constructed, and ScorePage is a
    // widget, so this runs ahead of every test body.
    void SetUp() override { tesk::testing::guiApplication(); }
};

TEST_F(ScorePageTest, ConstructionGivesTheInitialValues)
{
    // Const and untouched: no score, no relayout, so the values are those left by construction
    // alone.
    const ScorePage page;
    struct Number {
        const char* name;
        double actual;
        double expected;
    };
    // Compared with EXPECT_DOUBLE_EQ, which allows a few units in the last place. The long
    // decimals for staffSpace and tabLineSpacing therefore must keep their full precision; 5.86
    // would fail.
    const Number numbers[] = {
        {"pageScale", page.pageScale, 1.0},
        {"leftMargin", page.leftMargin, 75.0},
        {"rightMargin", page.rightMargin, 75.0},
        {"systemLeft", page.systemLeft, 115.0},
        {"topMargin", page.topMargin, 50.0},
        {"bottomMargin", page.bottomMargin, 45.0},
        {"diagramBlockHeight", page.diagramBlockHeight, 0.0},
        {"titleBottom", page.titleBottom, 0.0},
        {"firstTempoY", page.firstTempoY, 0.0},
        {"staffSpace", page.staffSpace, 5.858267784118652},
        {"tabLineSpacing", page.tabLineSpacing, 9.070866584777832},
        {"zoom", page.zoom, 1.0},
        {"layoutHeight", page.layoutHeight, 0.0},
        {"rowsWidth", page.rowsWidth, 900.0},
    };
    for (const Number& number : numbers)
        EXPECT_DOUBLE_EQ(number.actual, number.expected) << number.name;

    // The wide type lets plain int fields and any wider tick fields share one table without
    // narrowing. In many of these fields -1 stands for nothing set, since 0 is a usable tick, bar
    // or voice.
    struct Integer {
        const char* name;
        std::int64_t actual;
        std::int64_t expected;
    };
    const Integer integers[] = {
        {"playheadThickness", page.playheadThickness, 1},
        {"loopStartTick", page.loopStartTick, -1},
        {"loopEndTick", page.loopEndTick, -1},
        {"loopLastTick", page.loopLastTick, -1},
        {"hoverMixMarker", page.hoverMixMarker, -1},
        {"currentTrack", page.currentTrack, 0},
        {"noteSpacing", page.noteSpacing, 100},
        {"progressiveScaling", page.progressiveScaling, 100},
        {"viewportWidth", page.viewportWidth, 1000},
        {"viewportHeight", page.viewportHeight, 650},
        {"insertDuration", page.insertDuration, 960},
        {"appendBar", page.appendBar, -1},
        {"appendTick", page.appendTick, -1},
        {"appendVoice", page.appendVoice, -1},
        {"appendDuration", page.appendDuration, 0},
        {"playbackTick", page.playbackTick, -1},
        {"playedPosition", page.playedPosition, 0},
        {"transpositionSemitones", page.transpositionSemitones, 0},
        {"rememberedTick", page.rememberedTick, -1},
        {"rememberedBar", page.rememberedBar, -1},
        {"rememberedVoice", page.rememberedVoice, -1},
        {"cursorBar", page.cursorBar, 0},
        {"cursorVoice", page.cursorVoice, 0},
        {"cursorBeat", page.cursorBeat, 0},
        {"cursorString", page.cursorString, 1},
        {"cursorStep", page.cursorStep, 38},
        {"cursorAlteration", page.cursorAlteration, 0},
        {"trackSpacing.track", page.trackSpacing.track, -1},
        {"trackSpacing.spacing", page.trackSpacing.spacing, 100},
        {"trackSpacing.progressive", page.trackSpacing.progressive, 100},
        {"mergedSpacing.spacing", page.mergedSpacing.spacing, 100},
        {"mergedSpacing.progressive", page.mergedSpacing.progressive, 100},
    };
    for (const Integer& integer : integers)
        EXPECT_EQ(integer.actual, integer.expected) << integer.name;

    struct Flag {
        const char* name;
        bool actual;
        bool expected;
    };
    // The four stale flags start true, so the first relayout has something to build. The callbacks
    // are turned into bool, which is false until a handler is assigned; code that calls them has
    // to cope with that state.
    const Flag flags[] = {
        {"showRhythm", page.showRhythm, false},       {"extendRhythmic", page.extendRhythmic, false},
        {"diagramsAreBelow", page.diagramsAreBelow, false}, {"printing", page.printing, false},
        {"showNotation", page.showNotation, true},    {"showTab", page.showTab, true},
        {"forceHorizontal", page.forceHorizontal, false}, {"diagramsInScore", page.diagramsInScore, false},
        {"diagramsBelowStaff", page.diagramsBelowStaff, false}, {"loopWholeBars", page.loopWholeBars, false},
        {"mixChangesStale", page.mixChangesStale, true}, {"lyricsStale", page.lyricsStale, true},
        {"automationStale", page.automationStale, true}, {"timingStale", page.timingStale, true},
        {"multitrack", page.multitrack, false},       {"darkAppearance", page.darkAppearance, false},
        {"pagedLayout", page.pagedLayout, true},      {"printLayout", page.printLayout, false},
        {"verticalLayout", page.verticalLayout, false}, {"horizontalLayout", page.horizontalLayout, false},
        {"fixedTransposition", page.fixedTransposition, false}, {"showDynamics", page.showDynamics, false},
        {"hideNotation", page.hideNotation, false},   {"hideTab", page.hideTab, false},
        {"grayInactiveVoice", page.grayInactiveVoice, true}, {"playing", page.playing, false},
        {"cursorInNotation", page.cursorInNotation, false}, {"cursorHasStep", page.cursorHasStep, false},
        {"selectionActive", page.selectionActive, false}, {"dragSelecting", page.dragSelecting, false},
        {"wholeBarSelection", page.wholeBarSelection, false}, {"keyboardSelection", page.keyboardSelection, false},
        {"onMixTableActivated", bool(page.onMixTableActivated), false},
        {"onContextMenu", bool(page.onContextMenu), false}, {"onKey", bool(page.onKey), false},
        {"onCursorMoved", bool(page.onCursorMoved), false}, {"onLayoutChanged", bool(page.onLayoutChanged), false},
        {"onMouseReleased", bool(page.onMouseReleased), false}, {"onDragStarted", bool(page.onDragStarted), false},
        {"onSelectionChanged", bool(page.onSelectionChanged), false},
    };
    for (const Flag& flag : flags)
        EXPECT_EQ(flag.actual, flag.expected) << flag.name;

    EXPECT_EQ(page.paperColor, QColor(255, 255, 255));
    EXPECT_EQ(page.textColor, QColor(0, 0, 0));
    EXPECT_EQ(page.staffColor, QColor("#808080"));
    EXPECT_EQ(page.playheadColor, QColor(0, 180, 0));
    EXPECT_EQ(page.score, nullptr);
    EXPECT_TRUE(page.musicFontFamily.isEmpty());
    EXPECT_TRUE(page.rows.empty() && page.pages.empty() && page.measureRows.empty() && page.barRows.empty());
    EXPECT_TRUE(page.mixMarkers.empty() && page.mixChanges.empty() && page.excludedTracks.empty());
    // Anchor, end and origin all start at the same point, so selectionActive, and not a comparison
    // of the ends, tells whether there is a selection.
    EXPECT_EQ(page.selectionAnchor, (SelectionPoint{0, 0}));
    EXPECT_EQ(page.selectionEnd, (SelectionPoint{0, 0}));
    EXPECT_EQ(page.selectionOrigin, (SelectionPoint{0, 0}));
    EXPECT_EQ(page.pressPosition, QPointF(0, 0));

    EXPECT_EQ(page.parentWidget(), nullptr);
    // Mouse tracking makes Qt send move events with no button held, and StrongFocus takes the
    // keyboard focus by click as well as by Tab.
    EXPECT_TRUE(page.hasMouseTracking());
    EXPECT_FALSE(page.autoFillBackground());
    EXPECT_EQ(page.focusPolicy(), Qt::StrongFocus);
}

TEST_F(ScorePageTest, TrackDisplayFollowsTheTrackSettingsAndTheGlobalHideFlags)
{
    struct Case {
        const char* name;
        Json settings;
        bool hideNotation;
        bool hideTab;
        // expected: notation, tab, forceHorizontal, diagramsInScore, diagramsAreBelow, diagramsBelowStaff,
        // showRhythm, extendRhythmic
        std::vector<bool> expected;
    };
    // At least one staff stays visible in each case. With both staves off in the track, notation
    // comes back, unless hideNotation is set, and then tablature does; with both hidden globally,
    // tablature stays. For the names, diagramsBelowStaff is true just when diagramsAreBelow is
    // true and diagramsInScore is false: {below true, in score true} gives true for the first
    // flag, but false for the staff. An absent or mistyped flag falls back to its default, so the
    // integer 0 for "notation" doesn't hide it.
    const Case cases[] = {
        {"stock settings", tesk::editing::defaults().at("TrackSettings"), false, false,
         {true, true, false, false, true, true, false, false}},
        {"no settings object", Json(), false, false, {true, true, false, false, true, true, false, false}},
        {"empty settings object", Json::object(), false, false, {true, true, false, false, true, true, false, false}},
        {"mistyped flags count as absent", {{"notation", 0}, {"forceHorizontal", "yes"}}, false, false,
         {true, true, false, false, true, true, false, false}},
        {"notation hidden everywhere", Json::object(), true, false,
         {false, true, false, false, true, true, false, false}},
        {"tablature hidden everywhere", Json::object(), false, true,
         {true, false, false, false, true, true, false, false}},
        {"both hidden everywhere: tablature stays", Json::object(), true, true,
         {false, true, false, false, true, true, false, false}},
        {"track shows neither: notation comes back", {{"notation", false}, {"tablature", false}}, false, false,
         {true, false, false, false, true, true, false, false}},
        {"track shows neither, notation hidden: tablature comes back", {{"notation", false}, {"tablature", false}},
         true, false, {false, true, false, false, true, true, false, false}},
        {"track shows only tablature, tablature hidden: notation comes back", {{"notation", false}}, false, true,
         {true, false, false, false, true, true, false, false}},
        {"extended rhythm needs rhythm", {{"showRhythm", false}, {"extendRhythmic", true}}, false, false,
         {true, true, false, false, true, true, false, false}},
        {"rhythm with extension", {{"showRhythm", true}, {"extendRhythmic", true}}, false, false,
         {true, true, false, false, true, true, true, true}},
        {"names below the staff", {{"diagramsAreBelow", true}}, false, false,
         {true, true, false, false, true, true, false, false}},
        {"names hidden", {{"diagramsAreBelow", false}}, false, false,
         {true, true, false, false, false, false, false, false}},
        {"diagrams in the score win over below", {{"diagramsAreBelow", true}, {"diagramsInScore", true}}, false,
         false, {true, true, false, true, true, false, false, false}},
        {"flat beams", {{"forceHorizontal", true}}, false, false, {true, true, true, false, true, true, false, false}},
    };
    for (const Case& c : cases) {
        // A new page for each case, so flags set by one case can't leak into the next.
        ScorePage page;
        // Assigned to the field and not passed to setScore, so applyTrackDisplay is the only step
        // that acts on the score here.
        page.score = scoreWithSettings(c.settings);
        page.hideNotation = c.hideNotation;
        page.hideTab = c.hideTab;
        page.applyTrackDisplay(0);
        // The order must match the list given beside Case::expected, because the vectors are
        // compared position by position and a failure names the case but not the flag.
        const std::vector<bool> actual{page.showNotation,     page.showTab,          page.forceHorizontal,
                                       page.diagramsInScore,  page.diagramsAreBelow, page.diagramsBelowStaff,
                                       page.showRhythm,       page.extendRhythmic};
        EXPECT_EQ(actual, c.expected) << c.name;
    }
}

TEST_F(ScorePageTest, TrackDisplayOfAMissingTrackIsARangeError)
{
    ScorePage page;
    page.score = blankScore();
    // The blank score has one track, so 1 is the first index past the end. The negative index has
    // to give the same exception and not wrap round to a huge unsigned one.
    EXPECT_THROW(page.applyTrackDisplay(1), std::out_of_range);
    EXPECT_THROW(page.applyTrackDisplay(-1), std::out_of_range);
}

TEST_F(ScorePageTest, TrackDisplayWithoutAScoreTakesTheDefaults)
{
    ScorePage page;
    // Values left from an earlier track: showRhythm has to fall back to false, which shows that
    // the call overwrites old flags even when there is no score to read.
    page.showNotation = false;
    page.showRhythm = true;
    page.hideNotation = true;
    // With no score the index isn't checked, so 3 doesn't throw as it would for the one-track
    // score above.
    page.applyTrackDisplay(3);
    // The global hide flag still counts without a score: notation would be shown by default, but
    // hideNotation turns it off and tablature stays.
    EXPECT_FALSE(page.showNotation);
    EXPECT_TRUE(page.showTab);
    EXPECT_FALSE(page.showRhythm);
}

TEST_F(ScorePageTest, ScreenMarginIsTwelveZoomedPixelsOnlyInThePageAndParchmentLayouts)
{
    struct Case {
        const char* name;
        bool print, vertical, horizontal, paged;
        double zoom;
        double margin;
    };
    // The margin is 12 times the zoom, so 1.5 gives 18. Parchment is the state with all four flags
    // false, and it has the margin too. In the print case pagedLayout is also true, so printLayout
    // has to take precedence over it.
    const Case cases[] = {
        {"page", false, false, false, true, 1.0, 12.0},
        {"page zoomed", false, false, false, true, 1.5, 18.0},
        {"parchment", false, false, false, false, 2.0, 24.0},
        {"print", true, false, false, true, 1.0, 0.0},
        {"vertical", false, true, false, false, 1.5, 0.0},
        {"horizontal", false, false, true, false, 1.5, 0.0},
    };
    for (const Case& c : cases) {
        ScorePage page;
        page.printLayout = c.print;
        page.verticalLayout = c.vertical;
        page.horizontalLayout = c.horizontal;
        page.pagedLayout = c.paged;
        page.zoom = c.zoom;
        // A scale other than 1 tells the two results apart: at zoom 1.5 the margin stays 18, while
        // layoutScale becomes 1.5 x 0.5 = 0.75.
        page.pageScale = 0.5;
        EXPECT_DOUBLE_EQ(page.screenMargin(), c.margin) << c.name;
        EXPECT_DOUBLE_EQ(page.layoutScale(), c.zoom * 0.5) << c.name;
    }
}

TEST_F(ScorePageTest, RelayoutWithoutAScoreGivesOneEmptyPageAndTellsTheWindow)
{
    ScorePage page;
    int layoutChanges = 0;
    QSize sizeSeenByTheWindow;
    // Reads the size inside the callback, which proves that the new size is in place before the
    // window is told. A window that adjusts its scroll range in the handler would otherwise work
    // with the old size.
    page.onLayoutChanged = [&] {
        ++layoutChanges;
        sizeSeenByTheWindow = page.minimumSize();
    };
    page.zoom = 2.0;
    page.relayout(false);

    EXPECT_EQ(layoutChanges, 1);
    EXPECT_EQ(sizeSeenByTheWindow, QSize(1635, 378));
    ASSERT_EQ(page.pages.size(), 1u);
    // The page rectangle is in unzoomed units and starts at the origin: neither the zoom of 2 nor
    // the screen margin is part of it. Both enter only when the widget's size is worked out.
    EXPECT_EQ(page.pages[0], QRectF(0, 0, 793.7007874015749, 120 + 45));
    EXPECT_EQ(page.footerBlocks.size(), 1u);
    EXPECT_TRUE(page.rows.empty() && page.measureRows.empty() && page.barRows.empty());
    // 793.70 x 2 + 24 x 2 and 165 x 2 + 24 x 2, rounded.
    EXPECT_EQ(page.minimumSize(), QSize(1635, 378));
    // Equal minimum and maximum fix the widget's size, so a surrounding layout can't stretch or
    // shrink it.
    EXPECT_EQ(page.maximumSize(), QSize(1635, 378));

    // The handler is called again although neither the score nor the size has changed, so it must
    // not take a call as a sign of a new size.
    page.relayout(true);
    EXPECT_EQ(layoutChanges, 2);
}

TEST_F(ScorePageTest, ScreenWidthLayoutsReachAtLeastTheViewportHeight)
{
    ScorePage page;
    // pagedLayout starts true and setting verticalLayout doesn't clear it, so a caller choosing
    // another layout has to set both.
    page.pagedLayout = false;
    page.verticalLayout = true;
    page.viewportHeight = 800;
    page.zoom = 0.5;
    page.relayout(false);
    ASSERT_EQ(page.pages.size(), 1u);
    // The viewport height is in screen pixels and the page height in unzoomed units: 800 / 0.5 =
    // 1600. The widget is then 1600 x 0.5 = 800 high and 793.70 x 0.5 = 396.85, rounded to 397,
    // wide, with no margin in this layout.
    EXPECT_DOUBLE_EQ(page.pages[0].height(), 1600.0);
    EXPECT_EQ(page.minimumSize(), QSize(397, 800));
}

TEST_F(ScorePageTest, RelayoutFromScratchDropsTheCachesAndRebuildsWhatWasStale)
{
    ScorePage page;
    page.score = blankScore();
    // The argument tells whether caches are kept; false drops them. This first call also clears
    // the stale flags that construction set.
    page.relayout(false);
    EXPECT_FALSE(page.mixChangesStale);
    EXPECT_FALSE(page.automationStale);
    EXPECT_FALSE(page.timingStale);
    ASSERT_EQ(page.timingPlan.segments.size(), 1u);
    EXPECT_EQ(page.barRows, std::vector<int>{0}); // the one bar on the first row

    // A relayout that keeps caches leaves them alone.
    page.trackSpacing.track = 0;
    // The score has no track 2, so no relayout would build this entry by itself. Finding it later
    // means the cache was kept, and not finding it means the cache was dropped.
    page.trackSpacingCaches[2] = SpacingCache{};
    // Overwrites the entry that the first relayout may have made for track 0 with an empty one.
    // The build number checked at the end tells such a planted entry from a built one.
    page.decorationCache[0] = ScorePage::TrackDecorations{};
    page.relayout(true);
    EXPECT_EQ(page.trackSpacing.track, 0);
    // The planted entry is the only one: the shown track's spacing is held in trackSpacing and
    // adds nothing to this map.
    EXPECT_EQ(page.trackSpacingCaches.size(), 1u);
    EXPECT_EQ(page.decorationCache.size(), 1u);
    EXPECT_FALSE(page.automationStale || page.timingStale || page.mixChangesStale);

    page.relayout(false);
    EXPECT_EQ(page.trackSpacing.track, 0); // dropped, then rebuilt for the shown track
    EXPECT_TRUE(page.trackSpacingCaches.empty());
    // The planted decorations were dropped; the rows built the shown track's anew.
    ASSERT_EQ(page.decorationCache.size(), 1u);
    // A count of one alone wouldn't prove a rebuild, since the planted entry would give the same
    // count. A number other than zero shows that the entry was made by a build.
    EXPECT_NE(page.decorationCache.at(0).buildNumber, 0u);
}

TEST_F(ScorePageTest, RelayoutOfAMissingCurrentTrackShowsTheLastTrack)
{
    ScorePage page;
    page.score = blankScore();
    // One past the only track, as can happen when the last track is removed while it is shown.
    // applyTrackDisplay throws for such an index, so relayout has to correct currentTrack and lay
    // out the row for the corrected one.
    page.currentTrack = 1;
    EXPECT_NO_THROW(page.relayout(false));
    EXPECT_EQ(page.currentTrack, 0);
    EXPECT_EQ(page.rows.size(), 1u);
}

TEST_F(ScorePageTest, MixMarksAreEmptiedWithTheHoverEvenWithoutAScore)
{
    ScorePage page;
    page.mixMarkers.resize(2);
    page.tempoMarks.resize(1);
    page.tempoRampLines.resize(1);
    // The index points into mixMarkers. Once that list is empty, an index of 1 would reach past
    // its end, so the two have to be reset together.
    page.hoverMixMarker = 1;
    page.layoutMixMarks();
    EXPECT_TRUE(page.mixMarkers.empty() && page.tempoMarks.empty() && page.tempoRampLines.empty());
    EXPECT_EQ(page.hoverMixMarker, -1);
    // Without a score there is nothing to rebuild the automation from, so the flag stays set and
    // the work is left for a later call that has one.
    EXPECT_TRUE(page.automationStale);
}

// Gives each field it touches a value other than the initial one, so a print page that holds the
// same value must have copied it, and one that holds the initial value must not have. The returned
// reference is the argument itself.
ScorePage& screenPageWithSettings(ScorePage& page)
{
    page.score = blankScore();
    page.musicFontFamily = "Tesk";
    page.multitrack = true;
    // Neither track exists in the one-track score: the set is expected to arrive as it is, without
    // being filtered against the score.
    page.excludedTracks = {2, 4};
    page.hideNotation = true;
    page.fixedTransposition = true;
    page.transpositionSemitones = -3;
    page.noteSpacing = 150;
    page.progressiveScaling = 40;
    page.showDynamics = true;
    page.paperColor = QColor(10, 20, 30);
    page.textColor = QColor(200, 210, 220);
    page.staffColor = QColor(1, 2, 3);
    page.zoom = 1.75;
    page.darkAppearance = true;
    page.verticalLayout = true;
    page.pagedLayout = false;
    page.grayInactiveVoice = false;
    return page;
}

TEST_F(ScorePageTest, PrintPageTakesTheScreenSettingsAndTheColoursWhenPrinting)
{
    ScorePage screen;
    screenPageWithSettings(screen);
    // The second argument becomes the print page's currentTrack, and the last one chooses printing
    // over export.
    const auto print = createPrintPage(screen, 0, true);

    EXPECT_EQ(print->score, screen.score);
    EXPECT_EQ(print->musicFontFamily, "Tesk");
    EXPECT_EQ(print->currentTrack, 0);
    EXPECT_TRUE(print->multitrack);
    EXPECT_EQ(print->excludedTracks, (std::set<int>{2, 4}));
    EXPECT_TRUE(print->hideNotation);
    EXPECT_TRUE(print->fixedTransposition);
    EXPECT_EQ(print->transpositionSemitones, -3);
    EXPECT_EQ(print->noteSpacing, 150);
    EXPECT_TRUE(print->printing);
    EXPECT_EQ(print->paperColor, QColor(10, 20, 30));
    EXPECT_EQ(print->textColor, QColor(200, 210, 220));
    EXPECT_EQ(print->staffColor, QColor(1, 2, 3));
    EXPECT_EQ(print->progressiveScaling, 40);
    EXPECT_TRUE(print->showDynamics);
    // The screen page has this switched off, yet the print page has it on: it isn't taken from the
    // screen.
    EXPECT_TRUE(print->grayInactiveVoice);
    // Without a parent, Qt doesn't delete the page along with the screen page, so its lifetime is
    // up to whoever holds the result.
    EXPECT_EQ(print->parentWidget(), nullptr);
}

TEST_F(ScorePageTest, ExportPageKeepsItsOwnColoursAndProgressiveScaling)
{
    ScorePage screen;
    screenPageWithSettings(screen);
    const auto page = createPrintPage(screen, 0, false);

    // With false as the last argument, note spacing still comes from the screen, but progressive
    // scaling (40 there), dynamics and the three colours keep their initial values. Code that
    // wants screen colours in an export has to set them on the returned page.
    EXPECT_FALSE(page->printing);
    EXPECT_EQ(page->noteSpacing, 150);
    EXPECT_EQ(page->progressiveScaling, 100);
    EXPECT_FALSE(page->showDynamics);
    EXPECT_EQ(page->paperColor, QColor(Qt::white));
    EXPECT_EQ(page->textColor, QColor(Qt::black));
    EXPECT_EQ(page->staffColor, QColor("#808080"));
}

TEST_F(ScorePageTest, PrintPageIsLaidOutAtZoomOneWithoutScreenMarginWhateverTheScreenMode)
{
    const struct {
        const char* name;
        bool vertical, horizontal, paged;
    } modes[] = {{"page", false, false, true}, {"parchment", false, false, false},
                 {"vertical", true, false, false}, {"horizontal", false, true, false}};
    for (const auto& mode : modes) {
        ScorePage screen;
        screen.zoom = 1.5;
        screen.verticalLayout = mode.vertical;
        screen.horizontalLayout = mode.horizontal;
        screen.pagedLayout = mode.paged;
        screen.darkAppearance = true;
        int layoutChanges = 0;
        // Counts calls to the screen's handler. createPrintPage lays out a second page, and that
        // must neither notify the screen's window nor carry the handler along, since the handler
        // captures state that belongs to the screen.
        screen.onLayoutChanged = [&] { ++layoutChanges; };
        const auto print = createPrintPage(screen, 0, true);

        EXPECT_DOUBLE_EQ(print->zoom, 1.0) << mode.name;
        EXPECT_TRUE(print->pagedLayout && print->printLayout) << mode.name;
        EXPECT_FALSE(print->verticalLayout || print->horizontalLayout || print->darkAppearance) << mode.name;
        EXPECT_DOUBLE_EQ(print->screenMargin(), 0.0) << mode.name;
        EXPECT_FALSE(print->onLayoutChanged) << mode.name;
        EXPECT_EQ(layoutChanges, 0) << mode.name;
        // Laid out before it is returned: one page, sized without any margin.
        ASSERT_EQ(print->pages.size(), 1u) << mode.name;
        // The page is 793.70 x 165 units at zoom 1, which rounds to 794 x 165. A screen margin of
        // 12 on each side would have made it 818 x 189.
        EXPECT_EQ(print->minimumSize(), QSize(794, 165)) << mode.name;
    }
}

TEST_F(ScorePageTest, PageWithoutAScorePaintsOnlyItsBackgroundInsideTheScreenMargin)
{
    ScorePage page;
    QPalette palette = page.palette();
    // A window colour unlike the paper colour lets a pixel tell the margin from the page.
    palette.setColor(QPalette::Window, QColor(90, 90, 90));
    page.setPalette(palette);
    page.paperColor = QColor(250, 240, 230);
    page.zoom = 2.0;
    page.relayout(false);

    // The widget has its final size only after relayout, so the image has to be made after that
    // call.
    QImage image(page.size(), QImage::Format_RGB32);
    // Red is neither of the two expected colours, so a probed pixel that nothing painted fails the
    // comparison.
    image.fill(Qt::red);
    page.render(&image);

    struct Probe {
        const char* name;
        QPoint pixel;
        QColor colour;
    };
    // At zoom 2 the margin is 24 pixels: x 23 is its last column, and 25 lies just inside the
    // page. The page ends at 24 + 1587.4 = 1611.4 across and 24 + 330 = 354 down, so five pixels
    // in from the right and bottom edges of the 1635 x 378 image is margin again.
    const Probe probes[] = {
        {"margin top left", {5, 5}, QColor(90, 90, 90)},
        {"margin just before the page", {23, 100}, QColor(90, 90, 90)},
        {"page start", {25, 25}, QColor(250, 240, 230)},
        {"page middle", {800, 150}, QColor(250, 240, 230)},
        {"margin right", {image.width() - 5, 100}, QColor(90, 90, 90)},
        {"margin bottom", {100, image.height() - 5}, QColor(90, 90, 90)},
    };
    for (const Probe& probe : probes)
        EXPECT_EQ(QColor(image.pixel(probe.pixel)), probe.colour) << probe.name;
}

TEST_F(ScorePageTest, NoteHeadsAreCachedPerFamily)
{
    const QString family = tesk::testing::musicFamily();
    // Without the font there are no glyph outlines to measure, so the test is skipped instead of
    // failing on an empty box.
    if (family.isEmpty())
        GTEST_SKIP() << "The music font Tesk.ttf is not in the assets folder beside the test binary";
    ScorePage page;
    page.musicFontFamily = family;
    const tesk::engraving::GlyphBox& head = page.noteheadGlyph('B', false, 4);
    EXPECT_FALSE(head.box.isEmpty());
    // The same address, not just an equal box, shows that the second call found the stored glyph
    // and didn't build another.
    EXPECT_EQ(&page.noteheadGlyph('B', false, 4), &head);
    EXPECT_EQ(page.noteheadGlyphs.size(), 1u);
    // Other arguments add an entry and leave the first in place, so the cache grows with each new
    // combination asked for.
    page.noteheadGlyph('B', true, 1);
    EXPECT_EQ(page.noteheadGlyphs.size(), 2u);
}

}
