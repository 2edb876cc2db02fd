#include "playback/note_rendering.h"

#include "playback/playback_events.h"
#include "tests/playback/channel_hungry_band.h"
#include "tests/playback/sequence_events.h"
#include "tests/playback/test_score.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using tesk::Json;
using tesk::testing::bendValue;
using tesk::testing::channelState;
using tesk::testing::controllerOf;
using tesk::testing::messagesOf;
using tesk::testing::NoteEvent;
using tesk::testing::noteEvents;
using tesk::testing::noteOff;
using tesk::testing::noteOnsOf;
using tesk::testing::noteOn;
using tesk::testing::builtEvents;
using tesk::testing::channelHungryBand;
using tesk::testing::heldNote;
using tesk::testing::legatoSlideOverAHeldNote;
using tesk::testing::TestScore;

// A quarter note on string 1 bent linearly up a whole tone, then a three-quarter rest.
Json& bentQuarter(TestScore& score, int track = 0, int voice = 0)
{
    Json& beat = score.beat(track, 0, voice, 4);
    beat["notes"][0]["effect"]["bend"] = TestScore::bend({{0, 0}, {12, 4}});
    return beat;
}

// The pitch-bend range messages on a channel, without the one in the channel's setup at tick 0.
std::vector<PlaybackEvent> rangeMessages(const PlaybackSequence& sequence, int channel)
{
    std::vector<PlaybackEvent> ranges;
    for (const PlaybackEvent& event : controllerOf(sequence, 6, channel))
        if (event.tick != 0 || event.order != 0)
            ranges.push_back(event);
    return ranges;
}

// The bends of channel 0 under bentQuarter: from the centre up to a whole tone by the quarter's end (at the range of
// 12 set up at tick 0), never falling on the way, then centred there. A second curve for the same note would show as
// a fall and a second rise.
void expectOneWholeToneRise(const PlaybackSequence& sequence, const char* what)
{
    const auto bends = messagesOf(sequence, 0xE0, 0);
    ASSERT_GE(bends.size(), 3u) << what;
    EXPECT_EQ(bendValue(bends.front()), 8192) << what;
    for (std::size_t i = 1; i + 1 < bends.size(); ++i)
        EXPECT_GE(bendValue(bends[i]), bendValue(bends[i - 1])) << what << ": bend " << i << " falls";
    EXPECT_NEAR((bendValue(bends[bends.size() - 2]) - 8192) * 12 / 8192.0, 2.0, 0.01) << what;
    EXPECT_EQ(bends.back().tick, 960) << what;
    EXPECT_EQ(bendValue(bends.back()), 8192) << what;
}

}

TEST(NoteRendering, ABendAloneBendsTheTracksOwnChannel)
{
    TestScore score(1, 1);
    // Up a whole tone by half way, held there.
    score.beat(0, 0, 0, 4)["notes"][0]["effect"]["bend"] = TestScore::bend({{0, 0}, {6, 4}, {12, 4}});
    const PlaybackSequence sequence = builtEvents(score);
    EXPECT_EQ(noteEvents(sequence), (std::vector<NoteEvent>{noteOn(0, 0, 64, 95), noteOff(960, 0, 64)}));
    const auto bends = messagesOf(sequence, 0xE0, 0);
    ASSERT_FALSE(bends.empty());
    EXPECT_EQ(bendValue(bends.front()), 8192);
    EXPECT_EQ(bends.back().tick, 960);
    EXPECT_EQ(bendValue(bends.back()), 8192) << "centred again at the note's end";
    // +2 semitones at a range of 12 is 9557 (data 85, 74).
    const auto top = std::max_element(bends.begin(), bends.end(),
                                      [](const PlaybackEvent& a, const PlaybackEvent& b) { return bendValue(a) < bendValue(b); });
    EXPECT_EQ(tesk::midiMessage::data1(top->message), 85);
    EXPECT_EQ(tesk::midiMessage::data2(top->message), 74);
    EXPECT_TRUE(rangeMessages(sequence, 0).empty()) << "the range of 12 set up at tick 0 holds the bend; not sent again";
}

TEST(NoteRendering, ABendUnderAHeldNoteMovesToTheEffectChannel)
{
    TestScore score(1, 1);
    bentQuarter(score);
    heldNote(score, 0, 1);
    const PlaybackSequence sequence = builtEvents(score);
    EXPECT_EQ(noteEvents(sequence), (std::vector<NoteEvent>{noteOn(0, 1, 64, 95), noteOn(0, 0, 59, 95),
                                                           noteOff(960, 1, 64), noteOff(3840, 0, 59)}));
    EXPECT_FALSE(messagesOf(sequence, 0xE0, 1).empty());
    EXPECT_TRUE(messagesOf(sequence, 0xE0, 0).empty());
    // The effect channel is set up like the track: its instrument 30 at tick 0.
    const auto programs = messagesOf(sequence, 0xC0, 1);
    ASSERT_FALSE(programs.empty());
    EXPECT_EQ(programs.front().tick, 0);
    EXPECT_EQ(tesk::midiMessage::data1(programs.front().message), 30);
}

TEST(NoteRendering, ABendWithTheTracksChannelsTakenGlidesOnAChannelNoTrackUses)
{
    TestScore score(2, 1);
    score.channel(1)["channel"] = 1;
    bentQuarter(score);
    heldNote(score, 0, 1);
    heldNote(score, 1, 0);
    const PlaybackSequence sequence = builtEvents(score);
    std::vector<NoteEvent> bent;
    for (const NoteEvent& note : noteEvents(sequence))
        if (note.key != 59)
            bent.push_back(note);
    EXPECT_EQ(bent, (std::vector<NoteEvent>{noteOn(0, 2, 64, 95), noteOff(960, 2, 64)})) << "one attack, on channel 2";
    EXPECT_NEAR(tesk::testing::bentSemitones(sequence, 2, 480), 1.0, 0.05);
    EXPECT_NEAR(tesk::testing::bentSemitones(sequence, 2, 959), 2.0, 0.05);
    EXPECT_TRUE(messagesOf(sequence, 0xE0, 0).empty()) << "the held note is not bent";
}

TEST(NoteRendering, WithNoChannelLeftABendIsPlayedAsSemitoneRestrikes)
{
    // In bar 2 of the band that takes every channel, track 1 bends a quarter note over a held whole note while track
    // 2 holds its channel 1, track 1's effect channel, and track 3 bends as track 1 does on its own effect channel 2,
    // the only one left: track 1's bend steps through its semitones on its own channel.
    TestScore score = channelHungryBand();
    for (const int track : {0, 2}) {
        score.beat(track, 1, 0, 4)["notes"][0]["effect"]["bend"] = TestScore::bend({{0, 0}, {12, 4}});
        score.beat(track, 1, 1, 1)["notes"][0]["string"] = 2;
    }
    score.beat(1, 1, 0, 1)["notes"][0]["string"] = 2;
    const PlaybackSequence sequence = builtEvents(score);
    std::vector<NoteEvent> onTrackZero;
    for (const NoteEvent& note : noteEvents(sequence))
        if (note.channel == 0 && note.key != 59 && note.tick >= 3840)
            onTrackZero.push_back(note);
    EXPECT_EQ(onTrackZero, (std::vector<NoteEvent>{noteOn(3840, 0, 64, 95), noteOff(4080, 0, 64),
                                                  noteOn(4080, 0, 65, 95), noteOff(4560, 0, 65),
                                                  noteOn(4560, 0, 66, 95), noteOff(4800, 0, 66)}));
    EXPECT_TRUE(messagesOf(sequence, 0xE0, 0).empty());
}

TEST(NoteRendering, ALegatoSlideWithTheTracksChannelsTakenGlidesOnAChannelNoTrackUses)
{
    // Track 1 (channel 0, effect channel 1) slides legato from E4 (64) up to F#4 (66) over two quarters while a
    // whole note rings under it on string 2; track 2 plays on channel 1. The slide is one attack gliding to F#4 on
    // channel 2, which no track uses, instead of new strikes at every semitone.
    TestScore score(2, 1);
    score.channel(1)["channel"] = 1;
    legatoSlideOverAHeldNote(score);
    heldNote(score, 1, 0);
    const PlaybackSequence sequence = builtEvents(score);
    std::vector<NoteEvent> slide;
    for (const NoteEvent& note : noteEvents(sequence))
        if (note.key != 59)
            slide.push_back(note);
    EXPECT_EQ(slide, (std::vector<NoteEvent>{noteOn(0, 2, 64, 95), noteOff(1920, 2, 64)}));
    EXPECT_NEAR(tesk::testing::bentSemitones(sequence, 2, 0), 0.0, 0.01);
    EXPECT_NEAR(tesk::testing::bentSemitones(sequence, 2, 1000), 2.0, 0.01) << "arrived at F#4 on beat 2";
    EXPECT_NEAR(tesk::testing::bentSemitones(sequence, 2, 1919), 2.0, 0.01);
    EXPECT_TRUE(messagesOf(sequence, 0xE0, 0).empty()) << "the ringing note is not bent";
}

TEST(NoteRendering, ALegatoSlideWithNoChannelLeftGlidesOnAnotherTracksIdleEffectChannel)
{
    // Track 1's slide finds its own channels taken and no channel free of tracks: it glides on channel 2 while track
    // 3 leaves it idle. Track 3 bends a quarter note over a held whole note in bar 2, on channel 2 as well. Each
    // note on channel 2 sounds with its own track's bank, program, volume and pan, and starts unbent.
    TestScore score = channelHungryBand();
    Json& bent = score.beat(2, 1, 0, 4)["notes"][0];
    bent["effect"]["bend"] = TestScore::bend({{0, 0}, {12, 4}});
    score.beat(2, 1, 1, 1)["notes"][0]["string"] = 2;
    const PlaybackSequence sequence = builtEvents(score);

    std::vector<NoteEvent> slide;
    for (const NoteEvent& note : noteEvents(sequence))
        if (note.key != 59 && note.tick < 3840)
            slide.push_back(note);
    EXPECT_EQ(slide, (std::vector<NoteEvent>{noteOn(0, 2, 64, 95), noteOff(1920, 2, 64)})) << "one attack, on channel 2";
    EXPECT_NEAR(tesk::testing::bentSemitones(sequence, 2, 1000), 2.0, 0.01) << "arrived at F#4 on beat 2";
    EXPECT_NEAR(tesk::testing::bentSemitones(sequence, 2, 1919), 2.0, 0.01);

    const auto ons = noteOnsOf(sequence, 2);
    ASSERT_EQ(ons.size(), 2u);
    EXPECT_EQ(ons[0].first, 0) << "track 1's slide";
    EXPECT_EQ(channelState(sequence, ons[0].second, 2), (std::array<int, 4>{2, 25, 90, 30}));
    EXPECT_EQ(ons[1].first, 2) << "track 3's bend";
    EXPECT_EQ(sequence.events[ons[1].second].tick, 3840);
    EXPECT_EQ(channelState(sequence, ons[1].second, 2), (std::array<int, 4>{0, 40, 50, 100}));
    EXPECT_NEAR(tesk::testing::bentSemitones(sequence, 2, 3840), 0.0, 0.01) << "track 3's note starts unbent";
    EXPECT_NEAR(tesk::testing::bentSemitones(sequence, 2, 4799), 2.0, 0.05) << "and bends its whole tone";
}

TEST(NoteRendering, AnEffectChannelIsNotLentWhileItsOwnTrackBendsOnIt)
{
    // As above, but track 3 bends its quarter note over the held whole note in bar 1, under track 1's slide: channel
    // 2 is its own, track 1 has nowhere to glide and steps through the semitones on its own channel.
    TestScore score = channelHungryBand();
    bentQuarter(score, 2);
    score.beat(2, 0, 1, 1)["notes"][0]["string"] = 2;
    const PlaybackSequence sequence = builtEvents(score);
    const auto ons = noteOnsOf(sequence, 2);
    ASSERT_EQ(ons.size(), 1u);
    EXPECT_EQ(ons[0].first, 2) << "only track 3 plays on channel 2";
    EXPECT_NEAR(tesk::testing::bentSemitones(sequence, 2, 959), 2.0, 0.05) << "its bend";
    std::vector<int> slideKeys;
    for (const NoteEvent& note : noteEvents(sequence))
        if (note.on && note.channel == 0 && note.key != 59)
            slideKeys.push_back(note.key);
    EXPECT_EQ(slideKeys, (std::vector<int>{64, 65, 66})) << "the slide in semitones on channel 0";
}

TEST(NoteRendering, StringsBentTogetherShareOneChannelAndOneCurve)
{
    TestScore score(1, 1);
    Json& beat = bentQuarter(score);
    Json second = beat["notes"][0];
    second["string"] = 2;
    beat["notes"].push_back(second);
    const PlaybackSequence sequence = builtEvents(score);
    EXPECT_EQ(tesk::testing::noteStarts(sequence).size(), 2u);
    expectOneWholeToneRise(sequence, "the bends of one string, sent once");
    EXPECT_TRUE(messagesOf(sequence, 0xE0, 1).empty());
}

TEST(NoteRendering, ATwelveStringCopySharesTheBendOfTheNoteItDoubles)
{
    TestScore score(1, 1);
    score.song()["tracks"][0]["is12StringedRivareTrack"] = true;
    bentQuarter(score);
    const PlaybackSequence sequence = builtEvents(score);
    EXPECT_EQ(tesk::testing::noteStarts(sequence),
              (std::vector<NoteEvent>{noteOn(0, 0, 64, 95), noteOn(0, 0, 76, 95)}));
    expectOneWholeToneRise(sequence, "the octave copy bent with its note");
    EXPECT_TRUE(messagesOf(sequence, 0xE0, 1).empty());
}

TEST(NoteRendering, AFadeInSwellsTheExpressionOverTheNote)
{
    TestScore score(1, 1);
    score.beat(0, 0, 0, 4)["effect"]["fadeIn"] = true;
    const PlaybackSequence sequence = builtEvents(score);
    const auto expression = controllerOf(sequence, 11, 0);
    ASSERT_GE(expression.size(), 3u);
    EXPECT_EQ(expression.front().tick, 0);
    EXPECT_EQ(tesk::midiMessage::data2(expression.front().message), 0);
    EXPECT_LE(expression.back().tick, 959) << "full expression by the note's last tick, which its end keeps";
    EXPECT_EQ(tesk::midiMessage::data2(expression.back().message), 127);
    for (std::size_t i = 1; i < expression.size(); ++i)
        EXPECT_LT(tesk::midiMessage::data2(expression[i - 1].message), tesk::midiMessage::data2(expression[i].message))
            << "each value is sent once, rising";
}

TEST(NoteRendering, AGraceNoteSlidOrBentIntoItsNoteIsItsOnlyAttack)
{
    // A quarter rest, then a quarter note on string 1 (E4, 64) with a 16th grace note before the beat that slides
    // or bends into it: the grace note is struck at tick 720 and glides to the main note by tick 960, where it
    // carries on as the main note without a new attack until the note's end at 1920.
    struct Case {
        const char* name;
        int graceFret;
        int mainFret;
        int transition;
        bool wholeSemitones; // a slide moves fret by fret
    };
    const Case cases[] = {
        {"slide up three semitones", 2, 5, 1, true},
        {"bend of fourteen semitones", 0, 14, 2, false},
    };
    for (const Case& c : cases) {
        TestScore score(1, 1);
        score.beats(0, 0, 0, 4, 1, 2);
        Json& note = score.beat(0, 0, 0, 4)["notes"][0];
        note["value"] = c.mainFret;
        note["effect"]["grace"] = TestScore::grace(c.graceFret, 16, c.transition);
        const PlaybackSequence sequence = builtEvents(score);
        EXPECT_EQ(noteEvents(sequence), (std::vector<NoteEvent>{noteOn(720, 0, 64 + c.graceFret, 95),
                                                               noteOff(1920, 0, 64 + c.graceFret)}))
            << c.name;
        const int distance = c.mainFret - c.graceFret;
        EXPECT_NEAR(tesk::testing::bentSemitones(sequence, 0, 720), 0.0, 0.01) << c.name;
        for (std::int64_t tick = 960; tick < 1920; tick += 120)
            EXPECT_NEAR(tesk::testing::bentSemitones(sequence, 0, tick), distance, 0.01)
                << c.name << ": at the main note's pitch at tick " << tick;
        for (std::int64_t tick = 720; tick < 960; tick += 10) {
            const double bent = tesk::testing::bentSemitones(sequence, 0, tick);
            EXPECT_GE(bent, -0.01) << c.name;
            EXPECT_LE(bent, distance + 0.01) << c.name;
            if (c.wholeSemitones) {
                EXPECT_NEAR(bent, std::round(bent), 0.01) << c.name << " at tick " << tick;
            }
        }
        EXPECT_NEAR(tesk::testing::bentSemitones(sequence, 0, 1920), 0.0, 0.01) << c.name << ": centred at the end";
        const auto ranges = rangeMessages(sequence, 0);
        if (distance > 12) {
            ASSERT_FALSE(ranges.empty()) << c.name;
            EXPECT_EQ(tesk::midiMessage::data2(ranges.back().message), 12) << c.name << ": the range is put back";
            EXPECT_EQ(ranges.back().tick, 1920) << c.name;
        }
    }
}

TEST(NoteRendering, RepeatedStrikesOfTremoloPickingAndTrills)
{
    TestScore tremolo(1, 2);
    Json& ringing = tremolo.beat(0, 0, 0, 4)["notes"][0];
    ringing["effect"]["letRing"] = true;
    ringing["effect"]["tremoloPicking"] = Json{{"duration", {{"value", 16}}}};
    tremolo.beat(0, 1, 0, 1)["notes"][0]["string"] = 2;
    const auto strikes = noteEvents(builtEvents(tremolo));
    EXPECT_EQ(strikes, (std::vector<NoteEvent>{noteOn(0, 0, 64, 95), noteOff(240, 0, 64), noteOn(240, 0, 64, 95),
                                              noteOff(480, 0, 64), noteOn(480, 0, 64, 95), noteOff(720, 0, 64),
                                              noteOn(720, 0, 64, 95), noteOn(3840, 0, 59, 95), noteOff(7680, 0, 64),
                                              noteOff(7680, 0, 59)}))
        << "the last strike rings on to the track end";

    TestScore trill(1, 1);
    trill.beat(0, 0, 0, 2)["notes"][0]["effect"]["trill"] = TestScore::trill(2, 16);
    const auto starts = tesk::testing::noteStarts(builtEvents(trill));
    ASSERT_EQ(starts.size(), 8u);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        EXPECT_EQ(starts[i].tick, std::int64_t(i) * 240);
        EXPECT_EQ(starts[i].key, i % 2 == 0 ? 64 : 66);
    }
}

TEST(NoteRendering, EachStrikeOfASoundingKeyIsHeardAndTheKeyHoldsToTheLastEnd)
{
    // The open high E in both voices of one 4/4 bar: voice 1's notes first, then voice 2's after a quarter rest
    // where it has one.
    const struct {
        const char* name;
        std::vector<int> voice1; // note values
        bool voice2Rests;
        std::vector<int> voice2;
        std::vector<NoteEvent> heard;
    } cases[] = {
        {"half and whole struck together sound as one note", {2}, false, {1},
         {noteOn(0, 0, 64, 95), noteOff(3840, 0, 64)}},
        {"a half in voice 2 on beat 2 under a whole note strikes again, the whole note holds on", {1}, true, {2},
         {noteOn(0, 0, 64, 95), noteOff(960, 0, 64), noteOn(960, 0, 64, 95), noteOff(3840, 0, 64)}},
        {"a half in voice 2 on beat 2 over a half note is not cut where the first half ends", {2}, true, {2},
         {noteOn(0, 0, 64, 95), noteOff(960, 0, 64), noteOn(960, 0, 64, 95), noteOff(2880, 0, 64)}},
    };
    for (const auto& c : cases) {
        TestScore score(1, 1);
        for (const int value : c.voice1)
            score.beat(0, 0, 0, value);
        if (c.voice2Rests)
            score.beat(0, 0, 1, 4, 2);
        for (const int value : c.voice2)
            score.beat(0, 0, 1, value);
        EXPECT_EQ(noteEvents(builtEvents(score)), c.heard) << c.name;
    }
}

TEST(NoteRendering, PlainSpansAreThoseWithoutACurve)
{
    tesk::NoteSpan span;
    EXPECT_TRUE(tesk::isPlainSpan(span));
    span.trillPitch = 66;
    span.tremoloPicking = 16;
    span.slides = {1, 2};
    EXPECT_TRUE(tesk::isPlainSpan(span)) << "trills, tremolo picking and unlinked slides need no channel";
    for (int code : {-2, -1, 3, 4}) {
        tesk::NoteSpan sliding;
        sliding.slides = {code};
        EXPECT_FALSE(tesk::isPlainSpan(sliding)) << code;
    }
    tesk::NoteSpan fading;
    fading.fadeIn = true;
    EXPECT_FALSE(tesk::isPlainSpan(fading));
}

namespace {

// What a listener hears of the string-1 note sounding at a tick: its key moved by the pitch bend of its channel.
// The held B3 (59) on string 2, where a case has one, is left aside. -1 when no such note sounds.
double heardPitch(const PlaybackSequence& sequence, std::int64_t tick)
{
    const NoteEvent* sounding = nullptr;
    std::vector<NoteEvent> notes = noteEvents(sequence);
    for (const NoteEvent& note : notes) {
        if (note.tick > tick)
            break;
        if (note.key == 59)
            continue;
        if (note.on)
            sounding = &note;
        else if (sounding != nullptr && sounding->key == note.key && sounding->channel == note.channel)
            sounding = nullptr;
    }
    if (sounding == nullptr)
        return -1.0;
    return sounding->key + tesk::testing::bentSemitones(sequence, sounding->channel, tick);
}

struct HeardAt {
    std::int64_t tick;
    double pitch;
};

// One effect on a note on the high E string, fret 5 (A4, 69), from beat 2 to beat 4 of a 4/4 bar after a quarter
// rest, then the next note on that string on beat 4. Untied, the note is a half note carrying the effect; tied, it
// is a quarter note tied on by a quarter that carries the effect, as a note cut on beat 3 reads.
// Where the track may glide: its own channel and an effect channel of its own, or one channel for both, with the
// channels no track plays on free or every one of them taken by the other tracks of a band holding notes.
enum class Channels { OwnEffectChannel, OneChannel, OneInAFullBand };

struct GlideCase {
    const char* name;
    // Writes the effect: on `carrier` (the half note, or the tie) and its beat; `struck` is the note that is struck,
    // the carrier itself when untied.
    std::function<void(Json& struck, Json& carrier, Json& carrierBeat, bool tied)> write;
    int nextFret;
    std::function<void(Json& next)> writeNext; // an effect on the next note, if any
    bool heldUnder;                            // a whole B3 (59) held on string 2 in voice 2 under it all
    std::vector<HeardAt> untied;               // the pitch heard at some ticks, read from the score
    std::vector<HeardAt> tied;
    double swing; // the furthest the note moves from A4 before beat 4, in semitones
};

Json slideCodes(std::initializer_list<int> codes)
{
    Json slides = Json::array();
    for (int code : codes)
        slides.push_back({{"$enum", "SlideType"}, {"value", code}});
    return slides;
}

}

TEST(NoteRendering, AMovingPitchGlidesOnTheOneAttackWrittenTiedOrNotOnAnyChannelsTheTrackHas)
{
    const auto hammer = [](Json& carrier) { carrier["effect"]["hammer"] = true; };
    const GlideCase cases[] = {
        {"a plain pull-off", [&](Json&, Json& carrier, Json&, bool) { hammer(carrier); }, 3, nullptr, false,
         {{1440, 69}, {2400, 69}, {2879, 69}, {2890, 67}}, {{1440, 69}, {2400, 69}, {2879, 69}, {2890, 67}}, 0.0},
        {"a bend up a whole tone and back, then a pull-off",
         [&](Json&, Json& carrier, Json&, bool) {
             carrier["effect"]["bend"] = TestScore::bend({{0, 0}, {6, 4}, {12, 0}});
             hammer(carrier);
         },
         3, nullptr, false, {{960, 69}, {1920, 71}, {2879, 69}, {2890, 67}},
         {{1440, 69}, {1920, 69}, {2400, 71}, {2879, 69}, {2890, 67}}, 2.0},
        {"a whammy dive of a whole tone, then a pull-off to where it dived",
         [&](Json&, Json&, Json& beat, bool) {
             beat["effect"]["tremoloBar"] = TestScore::bend({{0, 0}, {12, -4}});
             hammer(beat["notes"][0]);
         },
         2, nullptr, false, {{960, 69}, {1920, 68}, {2879, 67}, {2890, 66}},
         {{1440, 69}, {2400, 68}, {2879, 67}, {2890, 66}}, 2.0},
        {"vibrato, then a hammer-on",
         [&](Json&, Json& carrier, Json&, bool) {
             carrier["effect"]["vibrato"] = true;
             hammer(carrier);
         },
         7, nullptr, false, {{960, 69}, {2890, 71}}, {{1440, 69}, {1920, 69}, {2890, 71}}, 0.25},
        {"a bend held, a shift slide and a hammer-on",
         [&](Json&, Json& carrier, Json&, bool) {
             carrier["effect"]["bend"] = TestScore::bend({{0, 0}, {3, 4}, {12, 4}});
             carrier["effect"]["slides"] = slideCodes({1});
             hammer(carrier);
         },
         7, nullptr, false, {{960, 69}, {1920, 71}, {2890, 71}}, {{1440, 69}, {2400, 71}, {2890, 71}}, 3.0},
        {"a slide out down", [&](Json&, Json& carrier, Json&, bool) { carrier["effect"]["slides"] = slideCodes({3}); },
         3, nullptr, false, {{960, 69}, {2399, 69}, {2640, 63}, {2879, 57}, {2890, 67}},
         {{960, 69}, {1920, 69}, {2399, 69}, {2640, 63}, {2879, 57}, {2890, 67}}, 12.0},
        {"a bend held into a slide out down",
         [&](Json& struck, Json& carrier, Json&, bool tied) {
             if (tied) {
                 struck["effect"]["bend"] = TestScore::bend({{0, 0}, {6, 4}, {12, 4}});
                 carrier["effect"]["bend"] = TestScore::bend({{0, 4}, {12, 4}});
             } else {
                 carrier["effect"]["bend"] = TestScore::bend({{0, 0}, {3, 4}, {12, 4}});
             }
             carrier["effect"]["slides"] = slideCodes({3});
         },
         3, nullptr, false, {{960, 69}, {1920, 71}, {2399, 71}, {2879, 59}, {2890, 67}},
         {{960, 69}, {1440, 71}, {2040, 71}, {2399, 71}, {2879, 59}, {2890, 67}}, 10.0},
        {"a bend up a whole tone and back over a held note",
         [&](Json&, Json& carrier, Json&, bool) {
             carrier["effect"]["bend"] = TestScore::bend({{0, 0}, {6, 4}, {12, 0}});
         },
         3, nullptr, true, {{960, 69}, {1920, 71}, {2879, 69}, {2890, 67}},
         {{1440, 69}, {1920, 69}, {2400, 71}, {2879, 69}, {2890, 67}}, 2.0},
        {"a pull-off into a note bent up a whole tone", [&](Json&, Json& carrier, Json&, bool) { hammer(carrier); }, 3,
         [](Json& next) { next["effect"]["bend"] = TestScore::bend({{0, 0}, {12, 4}}); }, false,
         {{2400, 69}, {2879, 69}, {2880, 67}, {3839, 69}}, {{2400, 69}, {2879, 69}, {2880, 67}, {3839, 69}}, 0.0},
        {"a slide in from below, then a bend",
         [&](Json& struck, Json& carrier, Json&, bool) {
             struck["effect"]["slides"] = slideCodes({-1});
             carrier["effect"]["bend"] = TestScore::bend({{0, 0}, {6, 4}, {12, 4}});
         },
         3, nullptr, false, {{960, 67}, {1440, 70}, {1920, 71}, {2879, 71}},
         {{960, 67}, {1440, 69}, {1920, 69}, {2400, 71}, {2879, 71}}, 2.0},
    };
    for (const GlideCase& c : cases)
        for (const bool tied : {false, true})
            for (const Channels channels : {Channels::OwnEffectChannel, Channels::OneChannel, Channels::OneInAFullBand}) {
                const bool fullBand = channels == Channels::OneInAFullBand;
                // With every channel taken, a bend under a held note has none to glide on: see
                // WithNoChannelLeftABendIsPlayedAsSemitoneRestrikes.
                if (fullBand && c.heldUnder)
                    continue;
                SCOPED_TRACE(std::string(c.name) + (tied ? ", tied" : ", untied") +
                             (channels == Channels::OwnEffectChannel ? ", with an effect channel of its own"
                              : fullBand ? ", on the track's one channel, every other taken by a band"
                                         : ", on the track's one channel"));
                TestScore score(fullBand ? 16 : 1, 1);
                if (channels != Channels::OwnEffectChannel)
                    score.channel(0)["effectChannel"] = 0;
                for (int other = 1; fullBand && other < 16; ++other) {
                    score.channel(other)["channel"] = other;
                    score.channel(other)["effectChannel"] = other;
                    tesk::testing::heldNote(score, other, 0);
                }
                score.beat(0, 0, 0, 4, 2);
                Json* struck = &score.beat(0, 0, 0, tied ? 4 : 2)["notes"][0];
                (*struck)["value"] = 5;
                Json* carrierBeat = tied ? &score.beat(0, 0, 0, 4) : nullptr;
                Json& next = score.beat(0, 0, 0, 4)["notes"][0];
                next["value"] = c.nextFret;
                if (c.writeNext)
                    c.writeNext(next);
                // Appending beats moves the ones before in memory: the earlier notes are found again.
                Json& beats = score.song()["tracks"][0]["measures"][0]["voices"][0]["beats"];
                struck = &beats[1]["notes"][0];
                carrierBeat = &beats[tied ? 2 : 1];
                Json& carrier = (*carrierBeat)["notes"][0];
                if (tied) {
                    carrier["value"] = 5;
                    carrier["type"]["value"] = 2;
                }
                c.write(*struck, carrier, *carrierBeat, tied);
                if (c.heldUnder)
                    tesk::testing::heldNote(score, 0, 1);
                const PlaybackSequence sequence = builtEvents(score);

                std::vector<std::pair<std::int64_t, int>> attacks;
                for (const NoteEvent& note : tesk::testing::noteStarts(sequence))
                    if (!fullBand || note.channel == 0)
                        attacks.emplace_back(note.tick, note.key);
                std::vector<std::pair<std::int64_t, int>> written{{960, 69}, {2880, 64 + c.nextFret}};
                if (c.heldUnder)
                    written.insert(written.begin(), {0, 59});
                EXPECT_EQ(attacks, written) << "one attack for each note struck";

                for (const HeardAt& heard : tied ? c.tied : c.untied)
                    EXPECT_NEAR(heardPitch(sequence, heard.tick), heard.pitch, 0.15) << "at tick " << heard.tick;
                // A slide moves a fret at a time; a bend, a dive or vibrato less at once.
                double swing = 0.0;
                double previous = heardPitch(sequence, 960);
                for (std::int64_t tick = 960; tick < 2880; tick = tick == 2870 ? 2879 : tick + 10) {
                    const double pitch = heardPitch(sequence, tick);
                    swing = std::max(swing, std::abs(pitch - 69.0));
                    EXPECT_LE(std::abs(pitch - previous), 1.1) << "a glide, not a leap, at tick " << tick;
                    previous = pitch;
                }
                EXPECT_NEAR(swing, c.swing, 0.1);
            }
}
