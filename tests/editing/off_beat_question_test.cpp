// The save's question told from what each answer makes of the changes: its counts, the beat starts the moved changes
// play from, and the song's two lengths at the precision that tells them apart.
#include "editing/off_beat_question.h"

#include "tests/model/score_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tesk::testing;
using tesk::Json;
using tesk::editing::OffBeatFate;

// One bar of 4/4 from tick 960 holding a whole rest, track "Lead".
Json oneBar()
{
    ScoreBuilder builder;
    builder.bar().beat(rest(duration(1)));
    Json document = builder.take();
    // The texts name the track as "track 1 (Lead)", so the per-track cases depend on this name.
    document["song"]["tracks"][0]["name"] = "Lead";
    return document;
}

// What both answers do, told after "Either way, " and before the closing "Cancel does not save.".
std::string toldEitherWay(const tesk::editing::OffBeatOutcome& outcome, double before, double after)
{
    const Json document = oneBar();
    // One change is made per fate, so the number of changes and the counts in the text agree.
    std::vector<tesk::editing::OffBeatChange> changes(outcome.fates.size());
    // The start ticks climb by 480 from 1440, so no two changes share a place. The expected texts
    // draw on the fates, beat starts and lengths, not on this "tempo 70".
    for (std::size_t i = 0; i < changes.size(); ++i)
        changes[i] = {0, 0, 0, 0, 960, 960 + 480 * std::int64_t(i + 1), 70, "tempo 70", false, true};
    // The same answer is passed for both choices, which is what makes the text open with "Either
    // way, " instead of telling the two apart.
    const tesk::editing::OffBeatAnswer answer{document, outcome, after};
    const QString text = tesk::editing::offBeatQuestionTexts(document, changes, answer, answer, before).text;
    const qsizetype from = text.indexOf(QStringLiteral("\n\nEither way, "));
    const qsizetype to = text.lastIndexOf(QStringLiteral("\n\nCancel does not save."));
    // The 14 skipped characters are the two line breaks and "Either way, ". If either marker is
    // missing the whole text comes back, so a failed comparison prints the full question. A
    // missing closing marker gives -1, which is below any found start.
    return from < 0 || to < from ? text.toStdString() : text.mid(from + 14, to - from - 14).toStdString();
}

TEST(OffBeatQuestion, TellsTheTwoLengthsAtThePrecisionThatTellsThemApartNeverAsTwoEqualTimes)
{
    // Lengths are in milliseconds: 2430.0 reads as 00:02. Whole seconds are shown when they
    // differ, then tenths, then hundredths. So 9241.6 and 9186.6, which both round to 9.2, are
    // told as 00:09.24 and 00:09.19. From 12404.8 to 12399.0 even the hundredths agree at 12.40,
    // and the song counts as equally long.
    const struct {
        const char* name;
        double before;
        double after;
        const char* length;
    } cases[] = {
        {"the same", 2430.0, 2430.2, "as long as before (00:02)"},
        {"seconds apart", 2360.0, 3430.0, "1.1 seconds longer (00:03 instead of 00:02)"},
        {"tenths apart", 16731.0, 16512.0, "0.2 seconds shorter (00:16.5 instead of 00:16.7)"},
        {"a tenth apart", 15820.0, 15740.0, "0.1 seconds shorter (00:15.7 instead of 00:15.8)"},
        {"under a twentieth across a tenth", 2365.0, 2330.0,
         "less than a tenth of a second shorter (00:02.3 instead of 00:02.4)"},
        {"the tenths agreeing", 9241.6, 9186.6, "0.06 seconds shorter (00:09.19 instead of 00:09.24)"},
        {"across a whole second", 17010.0, 16990.0, "0.02 seconds shorter (00:16.99 instead of 00:17.01)"},
        {"the hundredths agreeing too", 12404.8, 12399.0, "as long as before (00:12.4)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tesk::editing::OffBeatOutcome outcome;
        // One change that keeps its time gives the shortest first sentence, so only the part about
        // the length varies between the cases.
        outcome.fates = {OffBeatFate::KeepsItsTime};
        outcome.hadABeat = {true};
        EXPECT_EQ(toldEitherWay(outcome, c.before, c.after),
                  std::string("it keeps its time.\nThe song then plays ") + c.length + ".");
    }
}

TEST(OffBeatQuestion, CountsEachChangeOnceAndNamesTheBeatStartsTheMovedOnesPlayFrom)
{
    // Shortens the table rows: bar is 0-based and the tick is absolute, so tick 1920 in a bar that
    // starts at 960 is beat 2.
    const auto start = [](int bar, std::int64_t tick, std::vector<tesk::editing::SetItem> plays,
                          std::vector<tesk::editing::SetItem> replaces) {
        return tesk::editing::TakenBeatStart{bar, tick, std::move(plays), std::move(replaces)};
    };
    // The number in each item is its track: 0 is told as "in track 1 (Lead)", while -1 adds
    // nothing, so "for all tracks" has to be in the item's own words. In the last case five beat
    // starts are given and three are listed, leaving "and 2 more".
    const struct {
        const char* name;
        std::vector<OffBeatFate> fates;
        std::vector<tesk::editing::TakenBeatStart> starts;
        const char* told;
    } cases[] = {
        {"one left out", {OffBeatFate::LeftOut}, {}, "it is left out."},
        {"two moved", {OffBeatFate::Moves, OffBeatFate::Moves},
         {start(0, 960, {{"tempo 103", -1}, {"volume 5 for all tracks", -1}}, {{"tempo 100", -1}})},
         "both move to an earlier beat start:\n"
         "- bar 1 plays tempo 103 and volume 5 for all tracks from beat 1 instead of tempo 100"},
        {"each fate, a level of one track",
         {OffBeatFate::KeepsItsTime, OffBeatFate::Moves, OffBeatFate::LeftOut, OffBeatFate::LeftOut},
         {start(0, 1920, {{"volume 5", 0}}, {{"volume 3", 0}})},
         "1 keeps its time, 1 moves to an earlier beat start and 2 are left out:\n"
         "- bar 1 plays volume 5 in track 1 (Lead) from beat 2 instead of volume 3 in track 1 (Lead)"},
        {"more beat starts than shown",
         std::vector<OffBeatFate>(5, OffBeatFate::Moves),
         {start(0, 960, {{"tempo 81", -1}}, {}), start(0, 1920, {{"tempo 85", -1}}, {}),
          start(0, 2880, {{"tempo 89", -1}}, {}), start(0, 3840, {{"tempo 93", -1}}, {}),
          start(0, 3840 + 240, {{"pan 3 for all tracks", -1}}, {})},
         "all 5 move to an earlier beat start:\n- bar 1 plays tempo 81 from beat 1\n"
         "- bar 1 plays tempo 85 from beat 2\n- bar 1 plays tempo 89 from beat 3\n"
         "- and 2 more, listed under Show Details"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tesk::editing::OffBeatOutcome outcome;
        outcome.fates = c.fates;
        outcome.hadABeat.assign(c.fates.size(), false);
        outcome.beatStarts = c.starts;
        // Both lengths are 2000 ms, so the closing sentence is the same in each case and a failure
        // points to the counts or the beat starts.
        EXPECT_EQ(toldEitherWay(outcome, 2000.0, 2000.0),
                  std::string(c.told) + "\nThe song then plays as long as before (00:02).");
    }
}

}
