// The one-second preview of an edited beat: the beats starting at the tick, trimmed to one second at the tempo
// in force with every sounding note ended at the cut; and the edit audition's choice of bar, tempo and mix.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "playback/mix_automation.h"
#include "playback/preview/edit_audition.h"
#include "playback/preview/measure_preview.h"
#include "tests/playback/test_score.h"

namespace {

using tesk::Json;
using tesk::testing::TestScore;

// A note event reduced to what the previews are judged by; channel, velocity and port slot are
// dropped.
struct Heard {
    std::int64_t tick;
    int kind; // 0x90 with velocity, 0x80 for note-offs (and note-ons of velocity 0)
    int key;
};

bool operator==(const Heard& a, const Heard& b) { return a.tick == b.tick && a.kind == b.kind && a.key == b.key; }
void PrintTo(const Heard& heard, std::ostream* out) { *out << heard.tick << (heard.kind == 0x90 ? " on " : " off ") << heard.key; }

// Turns the events into note-ons and note-offs and leaves out the rest, such as programs and
// controllers. A note-on of velocity 0 is a note-off by the MIDI standard, so both forms are given
// the kind 0x80 and an expected list need not care which one was sent.
std::vector<Heard> notesOf(const PlaybackSequence& sequence)
{
    std::vector<Heard> notes;
    for (const PlaybackEvent& event : sequence.events) {
        const int status = int(event.message & 0xF0);
        const int velocity = int((event.message >> 16) & 0x7F);
        if (status == 0x90 && velocity > 0)
            notes.push_back({event.tick, 0x90, int((event.message >> 8) & 0x7F)});
        else if (status == 0x80 || status == 0x90)
            notes.push_back({event.tick, 0x80, int((event.message >> 8) & 0x7F)});
    }
    return notes;
}

// Compares the lower three bytes only, so the port slot in the top byte plays no part.
bool hasMessage(const PlaybackSequence& sequence, std::uint32_t message)
{
    return std::any_of(sequence.events.begin(), sequence.events.end(),
                       [&](const PlaybackEvent& event) { return (event.message & 0xFFFFFF) == message; });
}

// Previews the first bar of the first track from the start tick of the chosen beat. The index
// serves only to find that tick: whatever else starts there, such as a beat of the second voice,
// is heard as well. An index past the last beat throws.
PlaybackSequence previewOf(const TestScore& score, int bpm, int beatIndex = 0)
{
    // Has to stay a named local, because track and bar below are references into it.
    const tesk::Score built = score.build();
    const tesk::Track& track = built.tracks[0];
    const tesk::Measure& bar = track.measures[0];
    return tesk::preview::buildMeasurePreview(track, bar, bar.beats.at(std::size_t(beatIndex)).start, 0, bpm,
                                              built.document["song"]["tracks"][0]["channel"], -2);
}

TEST(MeasurePreview, OneSecondOfTheBeatAtTheTempoInForce)
{
    // One second holds bpm / 60 quarters of 960 ticks. At 120 bpm that is 1920, so a whole note of
    // 3840 is cut in half; at 60 bpm it is 960, just a quarter. Tempo 0 is raised to 1 bpm, which
    // leaves 960 / 60 = 16 ticks. Tempo 2500 is lowered to 1000 bpm, where a second has 16000
    // ticks and the whole note ends by itself at 3840.
    const struct {
        const char* name;
        int value;
        int bpm;
        std::vector<Heard> notes;
        std::int64_t length;
    } cases[] = {
        {"a whole note at 120 is cut at 1920", 1, 120, {{0, 0x90, 64}, {1920, 0x80, 64}}, 1920},
        {"a quarter at 60 sounds its whole length", 4, 60, {{0, 0x90, 64}, {960, 0x80, 64}}, 960},
        {"tempo 0 plays at 1 bpm", 4, 0, {{0, 0x90, 64}, {16, 0x80, 64}}, 16},
        {"tempo 2500 plays at 1000 bpm", 1, 2500, {{0, 0x90, 64}, {3840, 0x80, 64}}, 3840},
    };
    for (const auto& c : cases) {
        TestScore score;
        score.beat(0, 0, 0, c.value);
        const PlaybackSequence sequence = previewOf(score, c.bpm);
        EXPECT_EQ(notesOf(sequence), c.notes) << c.name;
        EXPECT_EQ(sequence.length, c.length) << c.name;
        ASSERT_FALSE(sequence.tempos.empty()) << c.name;
        // The sequence carries the limited tempo, not the one asked for; otherwise its ticks would
        // not last the second they were cut to.
        EXPECT_EQ(sequence.tempos[0].bpm, std::clamp(c.bpm, 1, 1000)) << c.name;
    }
}

TEST(MeasurePreview, WhatStartsAtTheTickSounds)
{
    TestScore twoVoices;
    twoVoices.beat(0, 0, 0, 4);
    twoVoices.beat(0, 0, 1, 4)["notes"][0] = TestScore::note(3, 2);
    TestScore tie;
    // The third argument makes the note a tie. Its origin lies before the preview, so it has to be
    // struck or nothing would be heard.
    tie.beat(0, 0, 0, 4)["notes"][0] = TestScore::note(1, 0, 2);
    TestScore rest;
    rest.beat(0, 0, 0, 4, 2);
    TestScore sixStrings;
    Json& open = sixStrings.beat(0, 0, 0, 4);
    // Clears the beat's own first note, which would otherwise sound as a seventh.
    open["notes"] = Json::array();
    // Fret 8 on open strings 64, 59, 55, 50, 45 and 40 gives the keys 72 down to 48.
    for (int string = 1; string <= 6; ++string)
        open["notes"].push_back(TestScore::note(string, 8));
    TestScore laterBeat;
    laterBeat.beat(0, 0, 0, 4);
    // String 2 at fret 1 is key 60. The beat starts one quarter into the bar, but its preview has
    // to begin at tick 0 again.
    laterBeat.beat(0, 0, 0, 4)["notes"][0] = TestScore::note(2, 1);
    const struct {
        const char* name;
        const TestScore& score;
        int beat;
        std::vector<Heard> notes;
    } cases[] = {
        {"two voices together", twoVoices, 0, {{0, 0x90, 64}, {0, 0x90, 57}, {960, 0x80, 64}, {960, 0x80, 57}}},
        {"a tie is struck", tie, 0, {{0, 0x90, 64}, {960, 0x80, 64}}},
        {"six strings", sixStrings, 0,
         {{0, 0x90, 72}, {0, 0x90, 67}, {0, 0x90, 63}, {0, 0x90, 58}, {0, 0x90, 53}, {0, 0x90, 48},
          {960, 0x80, 72}, {960, 0x80, 67}, {960, 0x80, 63}, {960, 0x80, 58}, {960, 0x80, 53}, {960, 0x80, 48}}},
        {"a rest sounds nothing", rest, 0, {}},
        {"only the beat at the tick", laterBeat, 1, {{0, 0x90, 60}, {960, 0x80, 60}}},
    };
    for (const auto& c : cases) {
        // At 60 bpm the second is exactly the quarter of these scores, so nothing is cut and the
        // note-offs fall on 960.
        const PlaybackSequence sequence = previewOf(c.score, 60, c.beat);
        std::vector<Heard> heard = notesOf(sequence);
        std::vector<Heard> expected = c.notes;
        // Notes of one tick may come in any order from the voices and strings, so both lists are
        // sorted the same way before they are compared.
        const auto byTickKindKey = [](const Heard& a, const Heard& b) {
            return std::tie(a.tick, a.kind, a.key) < std::tie(b.tick, b.kind, b.key);
        };
        std::sort(heard.begin(), heard.end(), byTickKindKey);
        std::sort(expected.begin(), expected.end(), byTickKindKey);
        EXPECT_EQ(heard, expected) << c.name;
        // A rest gives no events at all, not even set-up messages for the channel.
        EXPECT_EQ(sequence.events.empty(), c.notes.empty()) << c.name;
    }
}

TEST(MeasurePreview, AGraceBeforeTheBeatTakesItsRoomFromTheSecond)
{
    const struct {
        const char* name;
        bool onBeat;
        std::int64_t mainNoteOn;
    } cases[] = {{"before the beat", false, 120}, {"on the beat", true, -1}};
    // The grace note is fret 2 on the first string, key 66. As a thirty-second it takes 3840 / 32
    // = 120 ticks, so the main note 64 follows at 120 when the grace comes before the beat.
    for (const auto& c : cases) {
        TestScore score;
        score.beat(0, 0, 0, 4)["notes"][0]["effect"]["grace"] = TestScore::grace(2, 32, 0, c.onBeat);
        const PlaybackSequence sequence = previewOf(score, 120);
        const std::vector<Heard> heard = notesOf(sequence);
        ASSERT_FALSE(heard.empty()) << c.name;
        EXPECT_EQ(heard.front(), (Heard{0, 0x90, 66})) << c.name << ": the grace note starts the preview";
        // For a grace on the beat the table holds -1, and the place of the main note is left open.
        if (c.mainNoteOn >= 0) {
            EXPECT_NE(std::find(heard.begin(), heard.end(), Heard{c.mainNoteOn, 0x90, 64}), heard.end()) << c.name;
        }
        // At 120 bpm the second ends at tick 1920. The room taken by the grace note counts towards
        // it, so nothing may lie beyond that tick.
        for (const Heard& each : heard)
            EXPECT_LE(each.tick, 1920) << c.name;
        EXPECT_LE(sequence.length, 1920) << c.name;
    }
}

// A bar whose whole note changes instrument, volume, balance and tempo, and holds a C major triad.
TestScore mixedChordScore(int tempo)
{
    TestScore score(1, 2);
    Json& beat = score.beat(0, 0, 0, 1);
    // With the open strings of the standard tuning these are keys 60, 55 and 48.
    beat["notes"] = Json::array({TestScore::note(2, 1), TestScore::note(3, 0), TestScore::note(5, 3)});
    // The changes sit on the very beat that is auditioned, so they must already be in force for it
    // and not only for what follows.
    TestScore::setMixChange(beat, TestScore::mixChange({{"instrument", TestScore::mixItem(40)},
                                                        {"volume", TestScore::mixItem(10)},
                                                        {"balance", TestScore::mixItem(2)},
                                                        {"tempo", TestScore::mixItem(tempo)}}));
    // The mix change names no bank, so this value of the track's channel has to reach the
    // audition.
    score.channel(0)["bank"] = 3;
    score.beats(0, 1, 0, 1, 1, 2);
    return score;
}

TEST(EditAudition, TheChordSoundsWithTheMixAndTempoInForceThere)
{
    // The end is one second again: the whole note of 3840 ticks is cut at 1920 for 120 bpm and at
    // 960 for 60 bpm.
    const struct {
        const char* name;
        int tempo;
        std::int64_t end;
    } cases[] = {{"120 bpm", 120, 1920}, {"60 bpm", 60, 960}};
    for (const auto& c : cases) {
        const tesk::Score score = mixedChordScore(c.tempo).build();
        const tesk::mixing::Automation automation = tesk::buildMixAutomation(score);
        // The bar as it is stored, without an edit, so the audition has to match the score itself.
        const Json& stored = score.document["song"]["tracks"][0]["measures"][0];
        const std::int64_t tick = score.tracks[0].measures[0].start;
        const tesk::preview::EditAudition audition =
            tesk::preview::buildEditAudition(score, automation, 0, 0, stored, tick);
        EXPECT_EQ(audition.bpm, c.tempo) << c.name;
        // One attack for each of the three struck notes.
        EXPECT_EQ(audition.attacks, 3) << c.name;
        EXPECT_TRUE(hasMessage(audition.sequence, 0xB0u | 0u << 8 | 3u << 16)) << c.name << ": bank";
        EXPECT_TRUE(hasMessage(audition.sequence, 0xC0u | 40u << 8)) << c.name << ": program of the lane";
        // Volume 10 in the score becomes controller value 80, eight times as much; in the same way
        // balance 2 becomes 16 below.
        EXPECT_TRUE(hasMessage(audition.sequence, 0xB0u | 7u << 8 | 80u << 16)) << c.name << ": volume";
        EXPECT_TRUE(hasMessage(audition.sequence, 0xB0u | 10u << 8 | 16u << 16)) << c.name << ": balance";
        std::vector<Heard> expected{{0, 0x90, 60}, {0, 0x90, 55}, {0, 0x90, 48}};
        for (const int key : {60, 55, 48})
            expected.push_back({c.end, 0x80, key});
        std::vector<Heard> heard = notesOf(audition.sequence);
        const auto order = [](const Heard& a, const Heard& b) { return std::tie(a.tick, a.kind, a.key) < std::tie(b.tick, b.kind, b.key); };
        std::sort(heard.begin(), heard.end(), order);
        std::sort(expected.begin(), expected.end(), order);
        EXPECT_EQ(heard, expected) << c.name;
        EXPECT_EQ(audition.sequence.length, c.end) << c.name;
    }
}

TEST(EditAudition, AnEditedCopyIsCompiledAndAFaultyOneThrows)
{
    const tesk::Score score = mixedChordScore(120).build();
    const tesk::mixing::Automation automation = tesk::buildMixAutomation(score);
    const std::int64_t tick = score.tracks[0].measures[0].start;
    // A copy, so the edit does not touch the score, and the automation built from it still fits.
    Json edited = score.document["song"]["tracks"][0]["measures"][0];
    // Fret 5 on string 1 is key 69. Only the notes are replaced: the tempo of 120 stays, and with
    // it the cut at 1920. Hearing 69 and none of the triad proves that the bar passed in is
    // compiled, not the stored one.
    edited["voices"][0]["beats"][0]["notes"] = Json::array({TestScore::note(1, 5)});
    const tesk::preview::EditAudition audition = tesk::preview::buildEditAudition(score, automation, 0, 0, edited, tick);
    EXPECT_EQ(notesOf(audition.sequence), (std::vector<Heard>{{0, 0x90, 69}, {1920, 0x80, 69}}));

    Json broken = edited;
    broken["voices"][0]["beats"][0]["notes"][0]["string"] = 9;
    // The kind of exception is left open; what counts is that a faulty bar gives no audition. The
    // second call passes a good bar, but index 5 in a score of two.
    EXPECT_ANY_THROW(tesk::preview::buildEditAudition(score, automation, 0, 0, broken, tick)) << "a string the track lacks";
    EXPECT_ANY_THROW(tesk::preview::buildEditAudition(score, automation, 0, 5, edited, tick)) << "a bar outside the score";
}

}
