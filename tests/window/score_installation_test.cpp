/*
 * Checks the rules applied around replacing a score: where a restored cursor may land, when the
 * lower pane is fitted again, what a blank document holds, and whether unsaved changes let the
 * caller go on. The functions are called directly with plain values and callbacks, so no test here
 * builds a window. Two tests loop over tables whose name column is printed with a failing row.
 */
#include <gtest/gtest.h>

#include "model/defaults.h"
#include "model/score.h"
#include "window/files/new_score.h"
#include "window/files/score_installation.h"

namespace {

using tesk::Json;
using tesk::installation::Selection;

tesk::Score blank()
{
    return tesk::Score(tesk::newScore::blankDocument());
}

TEST(SelectionClamping, ARestoredCursorLandsInsideTheScore)
{
    const tesk::Score score = blank();
    // The count is read from the document, so the third row below holds whatever number of beats
    // the blank bar has.
    const int beats = static_cast<int>(
        score.document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"].size());
    const struct {
        const char* name;
        Selection in;
        Selection out;
    } cases[] = {
        {"past the last track and bar", {5, 9, 0, 0, 1}, {0, 0, 0, 0, 1}},
        {"negative track, bar and beat", {-1, -1, 0, -3, 1}, {0, 0, 0, 0, 1}},
        {"beat after the last stays after it", {0, 0, 0, 50, 1}, {0, 0, 0, beats, 1}},
        {"string above the count", {0, 0, 0, 0, 9}, {0, 0, 0, 0, 6}},
    };
    // Track and bar are held to the last index, but a beat may equal the count: 50 becomes beats,
    // not beats - 1. Strings count from 1, so 9 becomes 6. The third value in the braces is not
    // compared.
    for (const auto& c : cases) {
        const Selection got = tesk::installation::clampSelection(c.in, score);
        EXPECT_EQ(got.track, c.out.track) << c.name;
        EXPECT_EQ(got.bar, c.out.bar) << c.name;
        EXPECT_EQ(got.beat, c.out.beat) << c.name;
        EXPECT_EQ(got.string, c.out.string) << c.name;
    }
}

TEST(ScoreInstallation, LowerPaneFitsOnResetFirstScoreOrChangedTrackCount)
{
    const tesk::Score one = blank();
    Json twoTracks = tesk::newScore::blankDocument();
    twoTracks["song"]["tracks"].push_back(twoTracks["song"]["tracks"][0]);
    const tesk::Score two(std::move(twoTracks));
    // Each line isolates one reason: a reset wins even with an unchanged score, a null previous
    // score means the first one, and 1 track against 2 is a changed count.
    EXPECT_TRUE(tesk::installation::fitsLowerPane(true, &one, one));
    EXPECT_TRUE(tesk::installation::fitsLowerPane(false, nullptr, one));
    EXPECT_TRUE(tesk::installation::fitsLowerPane(false, &one, two));
    EXPECT_FALSE(tesk::installation::fitsLowerPane(false, &one, one));
    EXPECT_EQ(tesk::installation::trackSelectorText(0, QStringLiteral("Rivare")), QStringLiteral("1 - Rivare"));
}

TEST(NewScore, TheBlankDocumentHasNoTempoNameAndProgramThirty)
{
    const Json document = tesk::newScore::blankDocument();
    EXPECT_EQ(document["song"]["tempoName"], "");
    EXPECT_EQ(document["song"]["tracks"][0]["channel"]["instrument"], 30);
    EXPECT_NO_THROW(tesk::Score(Json(document)));
}

TEST(UnsavedChanges, TheAnswerDecidesWhetherTheCallerGoesOn)
{
    using tesk::newScore::Answer;
    const struct {
        const char* name;
        bool clean;
        Answer answer;
        bool saveStarts;
        bool goOn;
        bool parked;
    } cases[] = {
        {"clean asks nothing", true, Answer::Cancel, false, true, false},
        {"discard goes on", false, Answer::Discard, false, true, false},
        {"cancel stops", false, Answer::Cancel, false, false, false},
        {"a started save parks the action", false, Answer::Save, true, false, true},
        {"a save that did not start drops it", false, Answer::Save, false, false, false},
    };
    for (const auto& c : cases) {
        int asked = 0;
        bool saving = false;
        // The second callback plays the start of a save and the third reports whether it is
        // running, so saveStarts alone separates a parked action from a dropped one.
        tesk::newScore::Prompt prompt{[&](const QString& name) {
                                          ++asked;
                                          EXPECT_EQ(name, QStringLiteral("song.gp5"));
                                          return c.answer;
                                      },
                                      [&] { saving = c.saveStarts; }, [&] { return saving; }};
        std::function<void()> afterSave;
        const bool goOn = tesk::newScore::promptSaveChanges(c.clean, QStringLiteral("song.gp5"), prompt, [] {}, afterSave);
        EXPECT_EQ(goOn, c.goOn) << c.name;
        EXPECT_EQ(static_cast<bool>(afterSave), c.parked) << c.name;
        EXPECT_EQ(asked, c.clean ? 0 : 1) << c.name;
    }
    EXPECT_EQ(tesk::newScore::promptName(QStringLiteral("/music/folder/song.gp5"), QStringLiteral("Title")),
              QStringLiteral("song.gp5"));
    // With an empty path there is no file name to show, so the title is used.
    EXPECT_EQ(tesk::newScore::promptName(QString(), QStringLiteral("Untitled")), QStringLiteral("Untitled"));
}

}
