/*
 * Exercises how voices are filled with rests: plain gaps, the search for a beat at a tick, the
 * completion of a bar, and the move of a note into another voice. The gap tests give fillRests a
 * bare beat array and an end tick that it moves forward; the others build a one-bar document with
 * barWith, run one function on it and read the JSON back. Times are in ticks, 960 to a quarter,
 * and the bars begin at tick 960. Refusals are read as an error text, and the gap tests also check
 * that a refused call leaves its input as it was.
 */
#include "editing/rest_filling.h"

#include "common/error_text.h"
#include "tests/model/score_builder.h"

#include "document_fixture.h"
#include "model/ticks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tesk::testing;
using tesk::Json;
using tesk::editing::fillRests;

// "4", "4." or "4/3:2" for each beat: value, dot, tuplet.
std::string restText(const Json& beats)
{
    std::string text;
    for (const Json& beat : beats) {
        const Json& d = beat.at("duration");
        text += (text.empty() ? "" : " ") + std::to_string(d.at("value").get<int>());
        if (d.at("isDotted").get<bool>())
            text += ".";
        const int enters = d.at("tuplet").at("enters");
        if (enters != 1)
            text += "/" + std::to_string(enters) + ":" + std::to_string(d.at("tuplet").at("times").get<int>());
        // Status 2 marks a rest, so the helper also checks that the list holds nothing else.
        // Callers with notes in the voice must slice or filter them out first.
        EXPECT_EQ(beat.at("status").at("value"), 2);
    }
    return text;
}

TEST(FillRests, CoversEachGapWithTheCheapestRunOfRests)
{
    // Tuplet lengths are cut to whole ticks: 64./13:8 is 90 * 8 / 13 = 55 and 64/11:8 is 60 * 8 /
    // 11 = 43, together the 98 of the last row. Where two rests are needed the shorter comes
    // first, as in 1200 = 240 + 960.
    struct Case {
        const char* name;
        std::int64_t gap;
        const char* rests;
    } const cases[] = {
        {"quarter", 960, "4"},
        {"dotted quarter beats quarter and eighth", 1440, "4."},
        {"dotted half", 2880, "2."},
        {"quarter triplet", 640, "4/3:2"},
        {"the rest of the whole gap comes last", 1200, "16 4"},
        {"quarter then whole", 4800, "4 1"},
        {"eighth then half", 2400, "8 2"},
        {"dotted eighth then dotted half", 3600, "8. 2."},
        {"triplet sixty-fourth then sixty-fourth", 100, "64/3:2 64"},
        {"smallest rest", 34, "64/7:4"},
        {"every gap from 98 ticks on", 98, "64./13:8 64/11:8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json beats = Json::array();
        // Starting at 1000 rather than 0 keeps the gap and the target tick different numbers, so
        // mixing them up would fail.
        std::int64_t end = 1000;
        fillRests(beats, end, 1000 + c.gap);
        EXPECT_EQ(restText(beats), c.rests);
        EXPECT_EQ(end, 1000 + c.gap);
        std::int64_t start = 1000;
        // restText does not look at start ticks, so this walk checks that the rests follow each
        // other without a hole or an overlap and end on the target.
        for (const Json& beat : beats) {
            EXPECT_EQ(beat.at("start"), start);
            start += tesk::editing::durationTicks(beat.at("duration"));
        }
        EXPECT_EQ(start, 1000 + c.gap);
    }
}

TEST(FillRests, RefusesGapsNoRestsCoverAndGapsLongerThanAnyBar)
{
    // 33 and 35 lie on either side of 34, the smallest rest (60 * 4 / 7, cut to 34). The low 32
    // bits of 1 << 40 are all zero, so a gap narrowed to 32 bits would look like nothing to fill
    // instead of being refused.
    const std::int64_t uncoverable[] = {1, 20, 33, 35, 47, 64, 81, 92, 97, tesk::editing::longestBarTicks + 1,
                                        std::int64_t(1) << 40};
    for (const std::int64_t gap : uncoverable) {
        SCOPED_TRACE(gap);
        // One beat is already in the list, so both a rest added before the failure and a lost beat
        // would show in the comparison.
        Json beats = Json::array({rest(duration(4))});
        const Json before = beats;
        std::int64_t end = 960;
        EXPECT_EQ(errorOf([&] { fillRests(beats, end, 960 + gap); }),
                  "This voice position cannot be represented by GP5 rests.");
        EXPECT_EQ(beats, before);
        EXPECT_EQ(end, 960);
    }
}

TEST(FillRests, TheLongestBarIsStillFilled)
{
    // 85 * 5760 + 1920 = 491520 ticks; a gap one tick longer is refused in the test above.
    Json beats = Json::array();
    std::int64_t end = 0;
    fillRests(beats, end, tesk::editing::longestBarTicks);
    EXPECT_EQ(end, tesk::editing::longestBarTicks);
    EXPECT_EQ(beats.size(), 86u) << "85 dotted whole rests and a half rest";
}

// A target behind the end (1500) and one equal to it (2000) both count as already reached, not as
// errors.
TEST(FillRests, NothingHappensWhenTheTargetIsNotAhead)
{
    Json beats = Json::array();
    std::int64_t end = 2000;
    fillRests(beats, end, 1500);
    fillRests(beats, end, 2000);
    EXPECT_TRUE(beats.empty());
    EXPECT_EQ(end, 2000);
}

// One 4/4 bar at 960 holding the given beats in voice 1 (and voice 2).
Json barWith(std::vector<Json> first, std::vector<Json> second = {}, int numerator = 4, int denominator = 4)
{
    ScoreBuilder builder;
    builder.bar(numerator, denominator);
    // The vectors are taken by value, so moving the beats out leaves the caller's own beats
    // untouched.
    for (Json& each : first)
        builder.voice(0).beat(std::move(each));
    for (Json& each : second)
        builder.voice(1).beat(std::move(each));
    return builder.document();
}

TEST(BeatAtTick, FindsCoversOrCreatesTheBeatAtATick)
{
    // Once the empty beat is gone the quarters run from 960 to 1920 and from 1920 to 2880. Tick
    // 2420 therefore lies in beat 1, while 3840 needs a quarter rest from 2880 on before the new
    // eighth can stand at index 3.
    const Json quarter = beat(duration(4), {note(1, 3)});
    struct Case {
        const char* name;
        std::int64_t tick;
        int index;
        const char* added;  // rests added after the two quarters, the last being the new beat
    } const cases[] = {
        {"start of a beat", 960, 0, ""},
        {"inside a beat", 1920 + 500, 1, ""},
        {"at the end of the voice", 2880, 2, "8"},
        {"a quarter after the end", 3840, 3, "4 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json document = barWith({quarter, emptyBeat(), quarter});
        Json& measure = measureOf(document, 0, 0);
        const int index = tesk::editing::beatAtTick(measure, 0, 960, c.tick, duration(8));
        EXPECT_EQ(index, c.index);
        Json& beats = measure["voices"][0]["beats"];
        ASSERT_GE(beats.size(), 2u);
        EXPECT_EQ(beats[1].at("status").at("value"), 1) << "the empty beat is dropped";
        // The new beat passes restText as well, so it is created as a rest of the requested
        // duration.
        EXPECT_EQ(restText(Json(std::vector<Json>(beats.begin() + 2, beats.end()))), c.added);
        if (index >= 2) {
            EXPECT_EQ(beats[static_cast<std::size_t>(index)].at("start"), c.tick);
        }
    }
}

TEST(BeatAtTick, ATickTooCloseAfterTheVoiceIsRefused)
{
    // The quarter ends at 1920, so tick 1940 leaves a gap of 20, which no run of rests covers.
    Json document = barWith({beat(duration(4), {note(1, 3)})});
    EXPECT_EQ(errorOf([&] { tesk::editing::beatAtTick(measureOf(document, 0, 0), 0, 960, 1920 + 20, duration(4)); }),
              "This voice position cannot be represented by GP5 rests.");
}

TEST(CompleteBar, FillsAVoiceUpToTheBarBeatByBeat)
{
    // After an eighth, 3360 of the 3840 ticks of a 4/4 bar are open: 480 reach the next beat, then
    // each beat gets its own rest. In 6/8 a beat is 1440, so 960 ends the first and 1440 fills the
    // second; 6/4 keeps steps of 960. An empty first voice takes one rest for the whole bar
    // instead.
    const Json eighth = beat(duration(8), {note(2, 5)});
    struct Case {
        const char* name;
        Json document;
        int voice;
        bool changed;
        const char* rests;
    } const cases[] = {
        {"full bar", barWith({beat(duration(1), {note(1, 0)})}), 0, false, ""},
        {"empty second voice stays empty", barWith({eighth}), 1, false, ""},
        {"empty first voice of 4/4 takes a whole rest", barWith({}), 0, true, "1"},
        {"empty 3/4 takes a dotted half rest", barWith({}, {}, 3, 4), 0, true, "2."},
        {"eighth in 4/4: eighth rest, then quarters", barWith({eighth}), 0, true, "8 4 4 4"},
        {"eighth in 6/8: quarter, then dotted quarter", barWith({eighth}, {}, 6, 8), 0, true, "4 4."},
        {"eighth in 9/8 steps by 1440", barWith({eighth}, {}, 9, 8), 0, true, "4 4. 4."},
        {"eighth in 6/4 steps by 960", barWith({eighth}, {}, 6, 4), 0, true, "8 4 4 4 4 4"},
        {"second voice holding an eighth", barWith({}, {eighth}), 1, true, "8 4 4 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json document = c.document;
        EXPECT_EQ(tesk::editing::completeBar(document, 0, 0, c.voice), c.changed);
        const Json& beats = measureOf(document, 0, 0)["voices"][static_cast<std::size_t>(c.voice)]["beats"];
        // Only rests go to restText, which would report the notes of the voice as failures.
        std::vector<Json> rests;
        for (const Json& each : beats)
            if (each.at("status").at("value") == 2)
                rests.push_back(each);
        EXPECT_EQ(restText(Json(rests)), c.rests);
        // A false result means that nothing was written, not even to the voice that stays empty.
        if (!c.changed) {
            EXPECT_EQ(document, c.document);
        }
    }
}

TEST(MoveNoteToVoice, MovesTheNoteAndTurnsAnEmptiedBeatIntoARest)
{
    // Voice 2 plays a half note with strings 1 and 3 at the bar start; voice 1 is empty.
    Json document = barWith({}, {beat(duration(2), {note(1, 7), note(3, 9)})});
    Json& measure = measureOf(document, 0, 0);
    // Voice index 0 receives the note on string 3. Both ticks are 960 because the beat stands at
    // the bar start.
    auto move = tesk::editing::moveNoteToVoice(measure, 0, 3, 960, 960);
    ASSERT_EQ(move.outcome, tesk::editing::VoiceNoteMove::Outcome::Moved);
    EXPECT_EQ(move.targetBeat, 0);
    const Json& first = measure["voices"][0]["beats"][0];
    EXPECT_EQ(first["status"]["value"], 1);
    EXPECT_EQ(first["duration"]["value"], 2) << "the new beat takes the source beat's duration";
    ASSERT_EQ(first["notes"].size(), 1u);
    EXPECT_EQ(first["notes"][0]["value"], 9);
    const Json& source = measure["voices"][1]["beats"][0];
    ASSERT_EQ(source["notes"].size(), 1u);
    EXPECT_EQ(source["notes"][0]["string"], 1);

    // This move joins the beat that the first one created, so it must run second. It also takes
    // the last note out of the source beat.
    move = tesk::editing::moveNoteToVoice(measure, 0, 1, 960, 960);
    ASSERT_EQ(move.outcome, tesk::editing::VoiceNoteMove::Outcome::Moved);
    EXPECT_EQ(measure["voices"][0]["beats"][0]["notes"].size(), 2u);
    EXPECT_EQ(measure["voices"][0]["beats"][0]["notes"][0]["string"], 1) << "notes sorted by string";
    EXPECT_EQ(measure["voices"][1]["beats"][0]["status"]["value"], 2) << "the emptied beat becomes a rest";
}

TEST(MoveNoteToVoice, AStringAlreadyPlayedInTheActiveVoiceClashesAndNothingChanges)
{
    Json document = barWith({beat(duration(4), {note(2, 1)})}, {beat(duration(4), {note(2, 4)})});
    Json& measure = measureOf(document, 0, 0);
    // A copy, not a reference: the comparison after the clash needs the state from before the
    // call.
    const Json before = measure;
    const auto move = tesk::editing::moveNoteToVoice(measure, 0, 2, 960, 960);
    EXPECT_EQ(move.outcome, tesk::editing::VoiceNoteMove::Outcome::Clash);
    EXPECT_EQ(measure, before);
    // Neither voice plays string 5, so there is nothing to move and nothing to clash with.
    EXPECT_EQ(tesk::editing::moveNoteToVoice(measure, 0, 5, 960, 960).outcome,
              tesk::editing::VoiceNoteMove::Outcome::Nothing);
}

}
