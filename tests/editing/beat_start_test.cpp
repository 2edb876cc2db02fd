#include "editing/beat_start.h"

#include "tests/common/voice_text.h"
#include "tests/model/score_builder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace tesk::testing;
using tesk::Json;
using tesk::editing::BeatStartWay;

constexpr std::int64_t barStart = 960;
const tesk::editing::BarSpan fourFour{barStart, 3840, 960};

Json voicesMeasure(const std::vector<Json>& first, const std::vector<Json>& second = {})
{
    Json measure = kind("Measure");
    for (const Json& each : first)
        measure["voices"][0]["beats"].push_back(each);
    for (const Json& each : second)
        measure["voices"][1]["beats"].push_back(each);
    tesk::editing::stampBeatStarts(measure, barStart);
    return measure;
}

Json withTempo(Json beat, int bpm)
{
    beat["effect"]["mixTableChange"] = tempoChange(bpm);
    return beat;
}

struct StartCase {
    const char* name;
    Json measure;
    int voice;
    std::int64_t tick;  // in the bar, from its start
    std::optional<BeatStartWay> way;
    int index;                       // of the beat starting at the tick afterwards
    std::string voiceAfter;          // the voice afterwards (as it was when there is no way)
};

// Ticks in a 4/4 bar: a quarter is 960; the cases read as a musician counts the bar.
TEST(StartBeatAt, CutsFillsOrFindsTheBeatAndRefusesWhatCannotBeWritten)
{
    const StartCase cases[] = {
        {"a beat already starts on beat 2", voicesMeasure({beat(duration(4), {note(1, 3)}), beat(duration(4), {note(1, 5)}),
                                                       rest(duration(2))}),
         0, 960, BeatStartWay::Present, 1, "4(1:3) 4(1:5) r2"},
        {"a whole rest is cut on beat 4 into a dotted half and a quarter", voicesMeasure({rest(duration(1))}), 0, 2880,
         BeatStartWay::RestCut, 1, "r2. r4"},
        {"a half-note chord is cut on beat 2, tied on", voicesMeasure({beat(duration(2), {note(1, 3), note(2, 5)}),
                                                                   rest(duration(2))}),
         0, 960, BeatStartWay::NoteCut, 1, "4(1:3,2:5) 4(1:t3,2:t5) r2"},
        {"a triplet quarter is cut in the middle into triplet eighths",
         voicesMeasure({beat(duration(4, false, 3, 2), {note(1, 3)}), beat(duration(4, false, 3, 2), {note(1, 3)}),
                    beat(duration(4, false, 3, 2), {note(1, 3)}), rest(duration(2))}),
         0, 320, BeatStartWay::NoteCut, 1, "8/3:2(1:3) 8/3:2(1:t3) 4/3:2(1:3) 4/3:2(1:3) r2"},
        {"an empty voice is filled with rests on both sides", voicesMeasure({}), 0, 2880, BeatStartWay::Filled, 1,
         "r2. r4"},
        {"an empty beat that stands for an empty voice gives way to the rests", voicesMeasure({emptyBeat()}), 0, 2880,
         BeatStartWay::Filled, 1, "r2. r4"},
        {"and to a whole rest at the bar's start", voicesMeasure({emptyBeat()}), 0, 0, BeatStartWay::Filled, 0, "r1"},
        {"so do two empty beats", voicesMeasure({emptyBeat(), emptyBeat()}), 0, 0, BeatStartWay::Filled, 0, "r1"},
        {"rests are written on the beats: the and of beat 3", voicesMeasure({}), 0, 2400, BeatStartWay::Filled, 2,
         "r2 r8 r8 r4"},
        {"a rest cut off the beat keeps whole beats whole", voicesMeasure({rest(duration(1))}), 0, 1200,
         BeatStartWay::RestCut, 2, "r4 r16 r8. r2"},
        {"a voice ending on beat 2 is filled to the and of beat 2 and on to the bar's end",
         voicesMeasure({beat(duration(4), {note(1, 3)})}), 0, 1440, BeatStartWay::Filled, 2, "4(1:3) r8 r8 r2"},
        {"an empty beat takes no time", voicesMeasure({emptyBeat(), beat(duration(2), {note(1, 3)}), rest(duration(2))}),
         0, 960, BeatStartWay::NoteCut, 2, "_ 4(1:3) 4(1:t3) r2"},
        {"the second voice is cut alone", voicesMeasure({rest(duration(1))}, {beat(duration(1), {note(6, 0)})}), 1, 1920,
         BeatStartWay::NoteCut, 1, "2(6:0) 2(6:t0)"},
        {"ten ticks into a beat have no written length", voicesMeasure({beat(duration(1), {note(1, 3)})}), 0, 10,
         std::nullopt, -1, "1(1:3)"},
        {"ten ticks before the bar's end neither", voicesMeasure({}), 0, 3830, std::nullopt, -1, ""},
        {"the bar's end is in the next bar", voicesMeasure({rest(duration(1))}), 0, 3840, std::nullopt, -1, "r1"},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        Json measure = c.measure;
        const std::int64_t tick = barStart + c.tick;
        EXPECT_EQ(tesk::editing::beatStartWay(measure, c.voice, fourFour, tick), c.way);
        EXPECT_EQ(tesk::editing::startBeatAt(measure, c.voice, fourFour, tick), c.index);
        EXPECT_EQ(beatsText(measure, c.voice), c.voiceAfter);
        if (c.index < 0) {
            EXPECT_EQ(measure, c.measure);
            continue;
        }
        EXPECT_EQ(measure["voices"][std::size_t(c.voice)]["beats"][std::size_t(c.index)]["start"], tick);
        EXPECT_EQ(measure["voices"][std::size_t(1 - c.voice)], c.measure["voices"][std::size_t(1 - c.voice)]);
    }
}

// A tempo change on a cut beat is heard where the beat starts, so it stays on the first piece alone.
TEST(StartBeatAt, TheCutBeatsTempoChangeStaysOnItsFirstPiece)
{
    Json measure = voicesMeasure({withTempo(beat(duration(2), {note(1, 3)}), 120), rest(duration(2))});
    ASSERT_EQ(tesk::editing::startBeatAt(measure, 0, fourFour, barStart + 960), 1);
    const Json& beats = measure["voices"][0]["beats"];
    EXPECT_EQ(beats[0]["effect"]["mixTableChange"], tempoChange(120));
    EXPECT_TRUE(beats[1]["effect"]["mixTableChange"].is_null());
    EXPECT_EQ(beats[0]["start"], barStart);
}

// A .gp5 file reads beats that start together as the later one, so an empty beat at the end of a voice that is
// filled up gives the first rest its tempo change and leaves: saved, the rests read back as they were written. The
// first rest is the one asked for where the voice ends at the tick, as a bar holding one empty beat does at its start.
TEST(StartBeatAt, AnEmptyBeatAtTheVoicesEndGivesTheFirstRestWhatItCarries)
{
    struct Case {
        const char* name;
        std::vector<Json> before;  // the beats before the empty one
        std::int64_t tick;         // in the bar, from its start
        int index;
        std::string voiceAfter;
        std::size_t firstRest;
        std::int64_t restStart;  // in the bar
    } const cases[] = {
        {"after a quarter, on beat 4", {beat(duration(4), {note(1, 3)})}, 2880, 2, "4(1:3) r2 r4", 1, 960},
        {"alone in the bar, at its start", {}, 0, 0, "r1", 0, 0},
        {"alone in the bar, on beat 3", {}, 1920, 1, "r2 r2", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json empty = withTempo(emptyBeat(), 120);
        empty["text"] = "rit.";
        std::vector<Json> beats = c.before;
        beats.push_back(empty);
        Json measure = voicesMeasure(beats);
        ASSERT_EQ(tesk::editing::startBeatAt(measure, 0, fourFour, barStart + c.tick), c.index);
        EXPECT_EQ(beatsText(measure, 0), c.voiceAfter);
        const Json& firstRest = measure["voices"][0]["beats"][c.firstRest];
        EXPECT_EQ(firstRest["effect"]["mixTableChange"], tempoChange(120));
        EXPECT_EQ(firstRest["text"], "rit.");
        EXPECT_EQ(firstRest["start"], barStart + c.restStart);
        for (const Json& each : measure["voices"][0]["beats"])
            EXPECT_EQ(each["status"]["value"], each["notes"].empty() ? 2 : 1) << "no beat left without time";
    }
}

}
