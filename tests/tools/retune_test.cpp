/*
 * Checks that preserveTuningPitches rewrites strings and frets so that notes keep their sounding
 * pitch when tuning or capo changes. TrackBuilder makes small Json tracks, retuned puts the same
 * measures on other strings, and the call then edits that second track in place while reading the
 * first as the reference. The third argument lets it remove notes that find no place and the
 * fourth lets it move them by octaves; with both off it returns false instead. Expected places
 * come from one sum: open string pitch plus the larger of fret and capo.
 */
#include "tools/retune.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tesk;
using tesk::editing::preserveTuningPitches;

namespace {

// Open-string MIDI pitches, string 1 first, so string 6 is the lowest at 40. The expected frets
// below are worked out from these numbers.
const std::vector<int> standard = {64, 59, 55, 50, 45, 40};

// The tests use type 1 for a plain note, 2 for a tie and 3 for a dead note. The effect object
// starts empty so that a test can add a grace or trill to it.
Json note(int string, int fret, int type = 1)
{
    return Json{{"string", string}, {"value", fret}, {"type", {{"$enum", "NoteType"}, {"value", type}}}, {"effect", Json::object()}};
}

// The status value has to agree with the notes: 2 for a beat without notes, 1 otherwise. The
// removal tests expect a beat that loses its last note to change to 2 as well.
Json beat(int start, std::vector<Json> notes)
{
    return Json{{"start", start}, {"notes", notes}, {"status", {{"$enum", "BeatStatus"}, {"value", notes.empty() ? 2 : 1}}}};
}

class TrackBuilder {
public:
    explicit TrackBuilder(std::vector<int> tuning, int capo = 0)
    {
        track_ = {{"strings", Json::array()}, {"offset", capo}, {"measures", Json::array()}};
        // String numbers count from 1 while the tuning vector counts from 0, so tuning[0] becomes
        // string 1.
        for (std::size_t i = 0; i < tuning.size(); ++i)
            track_["strings"].push_back({{"number", int(i) + 1}, {"value", tuning[i]}});
    }

    // Writes two voices even when the second is left out, so noteAt can address voice 1 in any
    // built measure. Returning the builder allows calls to be chained.
    TrackBuilder& measure(std::vector<Json> voice0, std::vector<Json> voice1 = {})
    {
        track_["measures"].push_back({{"voices", Json::array({Json{{"beats", voice0}}, Json{{"beats", voice1}}})}});
        return *this;
    }

    Json build() const { return track_; }

private:
    Json track_;
};

// Gives the old measures new strings and a new capo without touching a fret. The result therefore
// sounds wrong until preserveTuningPitches has run on it, which is the state that function takes
// as its second argument.
Json retuned(const Json& track, std::vector<int> tuning, int capo = 0)
{
    Json result = TrackBuilder(std::move(tuning), capo).build();
    result["measures"] = track["measures"];
    return result;
}

// The reference points into the track, so the track must outlive it, and the indexes count from 0.
const Json& noteAt(const Json& track, std::size_t measure, std::size_t voice, std::size_t beat, std::size_t index)
{
    return track["measures"][measure]["voices"][voice]["beats"][beat]["notes"][index];
}

std::pair<int, int> placeOf(const Json& note)
{
    return {note["string"].get<int>(), note["value"].get<int>()};
}

}

TEST(PreserveTuningPitches, SameTuningKeepsEveryPlaceAndSortsNotesByString)
{
    // The notes are written in the order 3, 1, 6 so that the sorting shows; fret 24 must survive
    // as it is.
    const Json old = TrackBuilder(standard).measure({beat(960, {note(3, 2), note(1, 0), note(6, 24)})}).build();
    Json next = old;
    ASSERT_TRUE(preserveTuningPitches(old, next, false, false));
    EXPECT_EQ(placeOf(noteAt(next, 0, 0, 0, 0)), std::make_pair(1, 0));
    EXPECT_EQ(placeOf(noteAt(next, 0, 0, 0, 1)), std::make_pair(3, 2));
    EXPECT_EQ(placeOf(noteAt(next, 0, 0, 0, 2)), std::make_pair(6, 24));
}

TEST(PreserveTuningPitches, DroppedLowStringRefretsOnlyItsNotes)
{
    const Json old = TrackBuilder(standard).measure({beat(960, {note(6, 0)}), beat(1920, {note(2, 3)})}).build();
    Json next = retuned(old, {64, 59, 55, 50, 45, 38});
    ASSERT_TRUE(preserveTuningPitches(old, next, false, false));
    // Open string 6 sounded 40; on a string tuned to 38 that pitch lies at fret 40 - 38 = 2.
    EXPECT_EQ(placeOf(noteAt(next, 0, 0, 0, 0)), std::make_pair(6, 2));
    EXPECT_EQ(placeOf(noteAt(next, 0, 0, 1, 0)), std::make_pair(2, 3));
}

TEST(PreserveTuningPitches, NoteBelowTheNewTuningFailsIsRemovedOrShiftedByMode)
{
    const Json old = TrackBuilder(standard).measure({beat(960, {note(6, 0)})}).build();
    const std::vector<int> raised = {64, 59, 55, 50, 45, 42};

    Json strict = retuned(old, raised);
    // A copy taken before the call proves that a refused retuning leaves the track as it was, with
    // no half-moved notes.
    const Json before = strict;
    EXPECT_FALSE(preserveTuningPitches(old, strict, false, false));
    EXPECT_EQ(strict, before);

    Json deleting = retuned(old, raised);
    EXPECT_TRUE(preserveTuningPitches(old, deleting, true, false));
    const Json& emptied = deleting["measures"][0]["voices"][0]["beats"][0];
    EXPECT_TRUE(emptied["notes"].empty());
    EXPECT_EQ(emptied["status"]["value"], 2);

    Json shifting = retuned(old, raised);
    EXPECT_TRUE(preserveTuningPitches(old, shifting, false, true));
    // Pitch 40 is below the lowest string at 42, so it goes up an octave to 52. That is fret 52 -
    // 42 = 10 on its own string, which is kept although string 4 would reach 52 at fret 2.
    EXPECT_EQ(placeOf(noteAt(shifting, 0, 0, 0, 0)), std::make_pair(6, 10));
    Json both = retuned(old, raised);
    EXPECT_TRUE(preserveTuningPitches(old, both, true, true));
    // With both modes on, an octave shift is preferred and removal is left for notes that even a
    // shift cannot place.
    EXPECT_EQ(both, shifting);
}

TEST(PreserveTuningPitches, HigherCapoMovesLowFretsToLowerStrings)
{
    // Fret 5 sounds the same above a capo at 2; the open B (59) lies under the capo and goes to string 3.
    const Json old = TrackBuilder(standard).measure({beat(960, {note(1, 5), note(2, 0)})}).build();
    Json next = retuned(old, standard, 2);
    ASSERT_TRUE(preserveTuningPitches(old, next, false, false));
    EXPECT_EQ(placeOf(noteAt(next, 0, 0, 0, 0)), std::make_pair(1, 5));
    // With the capo at 2, string 2 cannot sound below 59 + 2 = 61. String 3 reaches 59 at fret 59
    // - 55 = 4, which is above the capo.
    EXPECT_EQ(placeOf(noteAt(next, 0, 0, 0, 1)), std::make_pair(3, 4));
}

TEST(PreserveTuningPitches, AFretSoundsAtTheLargerOfItselfAndTheCapo)
{
    struct CapoCase {
        const char* name;
        int oldCapo;
        int fret;
        std::vector<int> tuning;
        int newCapo;
        std::pair<int, int> place;  // string and fret after the retuning
        int graceFret;              // of a grace note written at the note's own fret
    };
    // Two rows traced: with capo 2 an open string 1 sounds 64 + 2 = 66, but under capo 5 that
    // string starts at 69, so the note goes to string 2 at fret 66 - 59 = 7. Fret 5 on string 1
    // sounds 69, which on a string lowered to 62 is fret 7.
    const CapoCase cases[] = {
        {"unchanged above the capo", 2, 5, standard, 2, {1, 5}, 5},
        {"unchanged under the capo keeps its fret", 3, 0, standard, 3, {1, 0}, 0},
        {"capo removed: the capo fret is played", 3, 0, standard, 0, {1, 3}, 3},
        {"capo lowered above the note", 4, 7, standard, 1, {1, 7}, 7},
        {"capo raised over an open string", 2, 0, standard, 5, {2, 7}, 7},
        {"string lowered a tone under a capo", 2, 5, {62, 59, 55, 50, 45, 40}, 2, {1, 7}, 7},
    };
    for (const CapoCase& c : cases) {
        Json graced = note(1, c.fret);
        // The grace starts at the note's own fret, so after the retuning it must land on the same
        // fret as the note.
        graced["effect"]["grace"] = {{"fret", c.fret}, {"isDead", false}};
        const Json old = TrackBuilder(standard, c.oldCapo).measure({beat(960, {graced})}).build();
        Json next = retuned(old, c.tuning, c.newCapo);
        ASSERT_TRUE(preserveTuningPitches(old, next, false, false)) << c.name;
        EXPECT_EQ(placeOf(noteAt(next, 0, 0, 0, 0)), c.place) << c.name;
        EXPECT_EQ(noteAt(next, 0, 0, 0, 0)["effect"]["grace"]["fret"], c.graceFret) << c.name;
    }
}

TEST(PreserveTuningPitches, PitchAbove127IsPlacedOnlyAnOctaveOrMoreLower)
{
    // The old pitch is 120 + 10 = 130, above the MIDI limit of 127. On the new string it would
    // need fret 30, which the strict call refuses; an octave lower it is 118, giving fret 18.
    const Json old = TrackBuilder({120}, 10).measure({beat(960, {note(1, 0)})}).build();
    Json strict = retuned(old, {100});
    EXPECT_FALSE(preserveTuningPitches(old, strict, false, false));
    Json shifting = retuned(old, {100});
    EXPECT_TRUE(preserveTuningPitches(old, shifting, false, true));
    EXPECT_EQ(placeOf(noteAt(shifting, 0, 0, 0, 0)), std::make_pair(1, 18));
}

TEST(PreserveTuningPitches, DeadNotesStayAndTiesFollowTheirPredecessor)
{
    const Json old = TrackBuilder(standard)
                         .measure({beat(960, {note(6, 1)}), beat(1920, {note(6, 1, 2)}), beat(2880, {note(5, 7, 3)})})
                         .build();
    Json next = retuned(old, {64, 59, 55, 50, 45, 38});
    ASSERT_TRUE(preserveTuningPitches(old, next, false, false));
    EXPECT_EQ(placeOf(noteAt(next, 0, 0, 0, 0)), std::make_pair(6, 3));
    // The tie must take the same place as the note it continues: pitch 41 is fret 3 on the string
    // lowered to 38.
    EXPECT_EQ(placeOf(noteAt(next, 0, 0, 1, 0)), std::make_pair(6, 3));
    EXPECT_EQ(placeOf(noteAt(next, 0, 0, 2, 0)), std::make_pair(5, 7));

    // When the first note of a tie chain is removed, the rest of the chain goes with it.
    const Json chain = TrackBuilder(standard).measure({beat(960, {note(6, 0)}), beat(1920, {note(6, 0, 2)})}).build();
    // Pitch 40 has no place once string 6 is raised to 42, so the first note goes and its tie
    // would have nothing left to continue.
    Json deleting = retuned(chain, {64, 59, 55, 50, 45, 42});
    ASSERT_TRUE(preserveTuningPitches(chain, deleting, true, false));
    EXPECT_TRUE(deleting["measures"][0]["voices"][0]["beats"][1]["notes"].empty());
}

TEST(PreserveTuningPitches, GraceAndTrillFretsMoveWithTheirNote)
{
    Json graced = note(6, 0);
    graced["effect"]["grace"] = {{"fret", 0}, {"isDead", false}};
    const Json old = TrackBuilder(standard).measure({beat(960, {graced})}).build();
    // The grace at fret 0 cannot move to a higher-tuned string, so the note cannot follow a raised string.
    Json raised = retuned(old, {64, 59, 55, 50, 45, 42});
    EXPECT_FALSE(preserveTuningPitches(old, raised, false, false));

    Json trilled = note(1, 5);
    trilled["effect"]["trill"] = {{"fret", 7}};
    const Json withTrill = TrackBuilder(standard).measure({beat(960, {trilled})}).build();
    Json lowered = retuned(withTrill, {62, 59, 55, 50, 45, 40});
    ASSERT_TRUE(preserveTuningPitches(withTrill, lowered, false, false));
    EXPECT_EQ(placeOf(noteAt(lowered, 0, 0, 0, 0)), std::make_pair(1, 7));
    // The trill fret is rewritten by the same rule as the note: 64 + 7 = 71, and 71 - 62 = 9. Note
    // and trill stay two frets apart.
    EXPECT_EQ(noteAt(lowered, 0, 0, 0, 0)["effect"]["trill"]["fret"], 9);
}

TEST(PreserveTuningPitches, VoicesMayShareAStringAtOneTick)
{
    // Both voices play open string 1 at the same start. A string taken in one voice must not count
    // as taken in the other.
    const Json old = TrackBuilder(standard).measure({beat(960, {note(1, 0)})}, {beat(960, {note(1, 0)})}).build();
    Json next = old;
    ASSERT_TRUE(preserveTuningPitches(old, next, false, false));
    EXPECT_EQ(placeOf(noteAt(next, 0, 1, 0, 0)), std::make_pair(1, 0));
}

TEST(PreserveTuningPitches, ImpossibleCrowdedGroupFailsAtOnce)
{
    // Forty notes of one pitch at one tick: every note has six places but no complete placement exists.
    std::vector<Json> crowd(40, note(1, 0));
    const Json old = TrackBuilder(standard).measure({beat(960, crowd)}).build();
    // With six strings in unison each note could go to any string, so trying the combinations one
    // by one would mean up to 6 to the power of 40 of them. The call has to see the shortage
    // without such a search.
    Json next = retuned(old, {64, 64, 64, 64, 64, 64});
    EXPECT_FALSE(preserveTuningPitches(old, next, false, false));

    Json deleting = retuned(old, {64, 64, 64, 64, 64, 64});
    EXPECT_TRUE(preserveTuningPitches(old, deleting, true, false));
    // One note per string can stay, so six of the forty are left and the others are removed.
    EXPECT_EQ(deleting["measures"][0]["voices"][0]["beats"][0]["notes"].size(), 6u);
}

TEST(PreserveTuningPitches, TrackWithoutStringsLosesEveryNoteUnlessStrict)
{
    const Json old = TrackBuilder(standard).measure({beat(960, {note(1, 0)}), beat(1920, {})}).build();
    Json strict = retuned(old, {});
    EXPECT_FALSE(preserveTuningPitches(old, strict, false, false));
    Json deleting = retuned(old, {});
    EXPECT_TRUE(preserveTuningPitches(old, deleting, true, false));
    EXPECT_TRUE(deleting["measures"][0]["voices"][0]["beats"][0]["notes"].empty());
    EXPECT_EQ(deleting["measures"][0]["voices"][0]["beats"][0]["status"]["value"], 2);
    // A track without measures has nothing to place, so even the strict call succeeds and changes
    // nothing.
    Json empty = TrackBuilder(standard).build();
    Json unchanged = empty;
    EXPECT_TRUE(preserveTuningPitches(empty, unchanged, false, false));
    EXPECT_EQ(unchanged, empty);
}

TEST(PreserveTuningPitches, RunsOnSeveralThreadsAtOnceWithTheSameResult)
{
    const Json old = TrackBuilder(standard).measure({beat(960, {note(6, 0), note(5, 2), note(4, 2)})}).build();
    Json expected = retuned(old, {64, 59, 55, 50, 45, 38});
    ASSERT_TRUE(preserveTuningPitches(old, expected, false, true));
    // The vector gets its full size before a thread starts, so the references handed to the
    // threads stay valid. Each thread writes its own element, and the shared old track is only
    // read.
    std::vector<Json> results(4, retuned(old, {64, 59, 55, 50, 45, 38}));
    std::vector<std::thread> threads;
    for (Json& result : results)
        threads.emplace_back([&old, &result] { preserveTuningPitches(old, result, false, true); });
    // Every thread must be joined before the comparison, or a result could be read while it is
    // still being written.
    for (std::thread& thread : threads)
        thread.join();
    for (const Json& result : results)
        EXPECT_EQ(result, expected);
}
