/*
 * Runs the slide, octave, tremolo picking and wah commands on a small two-bar score and checks
 * both the resulting document and its undo history. A test builds the score, optionally changing
 * the first voice's beats beforehand, then places a cursor or range and runs the command through
 * the desk's host. The document's bytes are taken just before the command, so that an edit can be
 * checked as one undo step and a refused one as no change at all. The commands are toggles, so the
 * state left by one run decides what the next does.
 */
#include "editing/effects/slides_marks.h"

#include "model/defaults.h"

#include "effects_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace tesk::testing;
using tesk::Json;

Json slide(int code)
{
    return tesk::editing::makeEnum("SlideType", code);
}

// Bar 0: voice 1 has beat 0 (string 1 fret 5, string 2 a dead note), beat 1 (string 3 a tie note), an empty
// beat and a rest; voice 2 a whole note on string 4. Bar 1: four quarters on string 1.
Json slidesScore(const std::function<void(Json& beats)>& change = {})
{
    const Json q = duration(4);
    ScoreBuilder builder;
    builder.bar()
        .beat(beat(q, {note(1, 5), deadNoteOn(2)}))
        .beat(beat(q, {tieNoteOn(3, 2)}))
        .beat(emptyBeat())
        .beat(rest(q))
        .beat(rest(q));
    // The hook has to run here: bar 0 is still the last measure, and its first voice is complete.
    // It receives the beats by reference, so whatever it writes ends up in the returned document.
    if (change)
        change(builder.lastMeasure()["voices"][0]["beats"]);
    builder.voice(1).beat(beat(duration(1), {note(4, 2)}));
    builder.bar().beats(4, beat(q, {note(1, 7)}));
    return builder.document();
}

// Keeps the stored order, so comparisons also pin where a new slide goes: behind the ones that
// were kept.
std::vector<std::int64_t> slideCodes(const Json& note)
{
    std::vector<std::int64_t> codes;
    for (const Json& s : note["effect"]["slides"])
        codes.push_back(s["value"].get<std::int64_t>());
    return codes;
}

using Codes = std::vector<std::int64_t>;

TEST(Slides, OneCodeOfAFamilyAndTheOthersUntouched)
{
    // Codes -2 and -1 exclude each other, as do 1 and 2, and 3 and 4. With {1, 3} on the note,
    // command 2 drops 1, keeps 3 and appends 2, giving {3, 2}. With {-1, 3}, command -1 finds its
    // own code and only takes it away, leaving {3}.
    struct Case {
        const char* name;
        Codes existing;  // on string 1 fret 5 before
        int code;
        Codes expected;
    } const cases[] = {
        {"legato replaces shift and keeps a slide out", {1, 3}, 2, {3, 2}},
        {"slide into below keeps the other families", {-2, 2, 4}, -1, {2, 4, -1}},
        {"the same slide again removes it", {-1, 3}, -1, {3}},
        {"slide out up replaces slide out down", {3}, 4, {4}},
        {"a slide out leaves a slide into", {-2}, 3, {-2, 3}},
    };
    for (const Case& c : cases) {
        EffectDesk desk(slidesScore([&](Json& beats) {
            for (const std::int64_t code : c.existing)
                beats[0]["notes"][0]["effect"]["slides"].push_back(slide(static_cast<int>(code)));
        }));
        // Beat 0 also holds a dead note on string 2, so the cursor's string decides which note
        // gets the slide.
        desk.cursorTo(0, 0, 1);
        const std::string before = desk.bytes();
        tesk::editing::slideCommand(desk.host, c.code);
        EXPECT_EQ(slideCodes(desk.noteAt(0, 0)), c.expected) << c.name;
        desk.expectOneUndoStep(before, c.name);
    }
}

TEST(Slides, RangesTakeEveryNoteOfTheCursorVoiceOnly)
{
    EffectDesk desk(slidesScore());
    desk.cursorTo(0, 0, 1);
    // 3840 ticks are four quarters of 960, the whole of bar 0.
    desk.select(0, 0, 0, 3840, true);
    const std::string before = desk.bytes();
    tesk::editing::slideCommand(desk.host, -1);
    EXPECT_EQ(slideCodes(desk.noteAt(0, 0, 0)), Codes{-1});
    EXPECT_EQ(slideCodes(desk.noteAt(0, 0, 1)), Codes{-1}) << "a dead note takes a slide";
    EXPECT_EQ(slideCodes(desk.noteAt(0, 1, 0)), Codes{-1}) << "a tie note takes a slide";
    // The last argument picks the second voice, whose whole note sounds through the same range but
    // must stay without a slide.
    EXPECT_EQ(slideCodes(desk.noteAt(0, 0, 0, 1)), Codes{}) << "the other voice of a whole-bar range";
    desk.expectOneUndoStep(before, "range");

    // All of them have it now: the second run removes every slide into.
    tesk::editing::slideCommand(desk.host, -1);
    EXPECT_EQ(slideCodes(desk.noteAt(0, 0, 0)), Codes{});
    EXPECT_EQ(slideCodes(desk.noteAt(0, 1, 0)), Codes{});
}

TEST(Slides, AfterTheLastBeatOnlyTheRhythmMarksFollow)
{
    EffectDesk desk(slidesScore());
    // The first voice of bar 0 has beats 0 to 4, so index 5 is the place behind the last one,
    // where there is no note to mark.
    desk.cursorTo(0, 5, 1);
    // Empties the host's record first, so that the final comparison sees just the one entry from
    // each of the two commands.
    desk.host.take();
    const std::string before = desk.bytes();
    tesk::editing::slideCommand(desk.host, 2);
    tesk::editing::tremoloPickingCommand(desk.host, 16);
    EXPECT_EQ(desk.bytes(), before);
    EXPECT_EQ(desk.host.take(), (std::vector<std::string>{"rhythm", "rhythm"}));
}

TEST(OctaveMarks, RangeMarksEveryNonEmptyBeatAndDropsTheRange)
{
    // Beat 1 starts with a different sign, so the range is mixed: the command must overwrite the 1
    // with 3 there, not clear anything.
    EffectDesk desk(slidesScore([](Json& beats) { beats[1]["octave"]["value"] = 1; }));
    desk.cursorTo(0, 0, 1);
    desk.select(0, 0, 0, 3840);
    const std::string before = desk.bytes();
    tesk::editing::octaveCommand(desk.host, 3);
    // Index 2 is the empty beat, checked separately below; 3 and 4 are rests, which do take the
    // sign.
    for (const int b : {0, 1, 3, 4})
        EXPECT_EQ(desk.beatAt(0, b)["octave"]["value"], 3) << b;
    EXPECT_EQ(desk.beatAt(0, 2)["octave"]["value"], 0) << "an empty beat";
    EXPECT_FALSE(desk.host.page().selectionActive);
    desk.expectOneUndoStep(before, "8vb");

    // Without the range the next run acts on the cursor beat alone, which has the sign: it is removed.
    tesk::editing::octaveCommand(desk.host, 3);
    EXPECT_EQ(desk.beatAt(0, 0)["octave"]["value"], 0);
    EXPECT_EQ(desk.beatAt(0, 1)["octave"]["value"], 3);
}

TEST(OctaveMarks, CursorOnARestIsMarked)
{
    EffectDesk desk(slidesScore());
    desk.cursorTo(0, 3, 1);
    const std::string before = desk.bytes();
    tesk::editing::octaveCommand(desk.host, 2);
    EXPECT_EQ(desk.beatAt(0, 3)["octave"]["value"], 2);
    desk.expectOneUndoStep(before, "15ma");
}

// A successful octave command drops the range, so that must happen only after the commit has gone
// through. If it came first, a throw would cost the user the selection although nothing was
// edited.
TEST(OctaveMarks, ARefusedCommitKeepsTheRange)
{
    EffectDesk desk(slidesScore());
    desk.cursorTo(0, 0, 1);
    desk.select(0, 0, 0, 3840);
    // A note the score refuses once its bar is compiled again: the commit throws before anything changed.
    Json& effect = desk.host.score->document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"][0]["effect"];
    effect["tremoloPicking"] = tesk::editing::defaults().at("TremoloPickingEffect");
    effect["tremoloPicking"]["duration"]["value"] = 12;
    EXPECT_THROW(tesk::editing::octaveCommand(desk.host, 1), std::exception);
    EXPECT_TRUE(desk.host.page().selectionActive);
    EXPECT_EQ(desk.steps(), 0U);
}

TEST(TremoloPicking, SpeedsReplaceEachOtherAndTheSameSpeedClears)
{
    // A dotted 32nd on one note only: a command that changed just the number would leave the dot
    // behind, and the other notes start with no tremolo at all.
    Json thirtySecond = tesk::editing::defaults().at("TremoloPickingEffect");
    thirtySecond["duration"]["value"] = 32;
    thirtySecond["duration"]["isDotted"] = true;
    EffectDesk desk(slidesScore([&](Json& beats) { beats[0]["notes"][0]["effect"]["tremoloPicking"] = thirtySecond; }));
    desk.cursorTo(0, 0, 1);
    // Beat 1 starts at tick 960, exactly where the range ends, and the loop below expects its tie
    // note to be marked too.
    desk.select(0, 0, 0, 960);
    const std::string before = desk.bytes();
    tesk::editing::tremoloPickingCommand(desk.host, 16);
    for (const auto& [beatIndex, noteIndex] : {std::pair(0, 0), std::pair(0, 1), std::pair(1, 0)}) {
        const Json& tremolo = desk.noteAt(0, beatIndex, noteIndex)["effect"]["tremoloPicking"];
        // Stops the test before the lookups below, since looking up a key in a null const Json
        // fails.
        ASSERT_TRUE(tremolo.is_object()) << beatIndex << noteIndex;
        EXPECT_EQ(tremolo["duration"]["value"], 16);
        EXPECT_EQ(tremolo["duration"]["isDotted"], false) << "the dot of the old speed goes";
    }
    desk.expectOneUndoStep(before, "sixteenth");
    tesk::editing::tremoloPickingCommand(desk.host, 16);
    EXPECT_TRUE(desk.noteAt(0, 0)["effect"]["tremoloPicking"].is_null());
    EXPECT_TRUE(desk.noteAt(0, 1)["effect"]["tremoloPicking"].is_null());
}

TEST(Wah, ValuesToggleAndAnEmptyMixChangeDisappears)
{
    const Json plainMix = tesk::editing::defaults().at("MixTableChange");
    Json withVolume = plainMix;
    // Each inner pair begins with a string, so the JSON library reads the braces as an object, not
    // as an array of arrays.
    withVolume["volume"] = {{"$type", "MixTableItem"}, {"value", 10}, {"duration", 0}, {"allTracks", false}};
    struct Case {
        const char* name;
        Json mix;                  // before
        std::vector<int> values;   // wah commands in order
        Json wah;                  // the wah afterwards; null: the mix-table change is gone
    } const cases[] = {
        {"open makes a mix-table change", nullptr, {0}, {{"$type", "WahEffect"}, {"value", 0}, {"display", false}}},
        {"open twice removes the mix-table change", nullptr, {0, 0}, nullptr},
        {"close after open", nullptr, {0, 100}, {{"$type", "WahEffect"}, {"value", 100}, {"display", false}}},
        {"off", nullptr, {0, -2}, {{"$type", "WahEffect"}, {"value", -2}, {"display", false}}},
        {"on shows the wah", nullptr, {-1}, {{"$type", "WahEffect"}, {"value", -1}, {"display", true}}},
        {"on twice removes it again", nullptr, {-1, -1}, nullptr},
        {"open keeps its display", nullptr, {-1, 0}, {{"$type", "WahEffect"}, {"value", 0}, {"display", true}}},
    };
    for (const Case& c : cases) {
        // These cases call the toggle on a bare beat, without host or undo. The values run in
        // order on the same beat: {0, 0} creates the change and then removes it, while {-1, 0}
        // moves the value to 0 and leaves the display on.
        Json beatJson = beat(duration(4), {note(1, 1)});
        beatJson["effect"]["mixTableChange"] = c.mix;
        for (const int value : c.values)
            tesk::editing::toggleWah(beatJson, value);
        if (c.wah.is_null())
            EXPECT_TRUE(beatJson["effect"]["mixTableChange"].is_null()) << c.name;
        else
            EXPECT_EQ(beatJson["effect"]["mixTableChange"]["wah"], c.wah) << c.name;
    }

    // A mix-table change that also holds a volume stays when its wah is switched off again.
    EffectDesk desk(slidesScore([&](Json& beats) { beats[0]["effect"]["mixTableChange"] = withVolume; }));
    desk.cursorTo(0, 0, 1);
    const std::string before = desk.bytes();
    tesk::editing::wahCommand(desk.host, 0);
    EXPECT_EQ(desk.beatAt(0, 0)["effect"]["mixTableChange"]["wah"]["value"], 0);
    desk.expectOneUndoStep(before, "wah open");
    tesk::editing::wahCommand(desk.host, 0);
    const Json& mix = desk.beatAt(0, 0)["effect"]["mixTableChange"];
    ASSERT_TRUE(mix.is_object());
    EXPECT_EQ(mix["volume"], withVolume["volume"]);
    // The volume keeps the change alive, so the wah inside it is not removed with it but falls
    // back to -1.
    EXPECT_EQ(mix["wah"]["value"], -1);
}

// The three refusals are tried one at a time, with each flag reset before the next: host busy,
// playback running, cursor behind the last beat.
TEST(Wah, GuardedLikeEveryEdit)
{
    EffectDesk desk(slidesScore());
    desk.cursorTo(0, 0, 1);
    const std::string before = desk.bytes();
    desk.host.busy = true;
    tesk::editing::wahCommand(desk.host, 0);
    desk.host.busy = false;
    desk.host.isPlaying = true;
    tesk::editing::wahCommand(desk.host, 0);
    desk.host.isPlaying = false;
    desk.cursorTo(0, 5, 1);
    tesk::editing::wahCommand(desk.host, 0);
    EXPECT_EQ(desk.bytes(), before);
    // Needed beside the byte comparison: two wah runs that both got through would cancel each
    // other in the document, but would still leave undo steps.
    EXPECT_EQ(desk.steps(), 0U);
}

}
