// Whether a new or moved note fits on the strings: every note sounding at the same time needs a string of its
// own, free notes may change strings, tied and dead notes keep theirs, capos and fret counts limit the reach.
#include <gtest/gtest.h>

#include "pianoroll/note_placement.h"
#include "pianoroll/string_reach.h"
#include "tests/pianoroll/piano_roll_fixture.h"

namespace {

using namespace tesk::testing;

// Type value 3 marks the note as dead, where tiedNote() in the fixture writes 2; everything else
// stays as note() made it.
Json deadNote(int string, int fret)
{
    Json made = note(string, fret);
    made["type"]["value"] = 3;
    return made;
}

// One question to the canvas with its expected answer. The chord is held as Json so that free,
// tied and dead notes can stand in the same list.
struct PlacementCase {
    const char* name;
    std::vector<Json> chord;  // notes of a quarter beat at 960, then a tied continuation beat when asked
    bool continuation;
    long long tick;
    int pitch;
    long long length;
    bool moveFirstNote;  // the query moves the chord's first note
    bool fits;
};

TEST(NotePlacement, NotesSharingTimeNeedStringsOfTheirOwn)
{
    // Pitch 40 is the open sixth string and lies below the other five, so a new 40 needs string 6.
    // A free note at string 6, fret 5 sounds 45 and can move to the open fifth string, which makes
    // room; a tied or dead one cannot. In the largest-tick case, 960 + (2147483647 - 959) gives
    // 2147483648, one more than a signed 32-bit number holds.
    const PlacementCase cases[] = {
        {"a free note makes room by changing string", {note(6, 5)}, false, 960, 40, 960, false, true},
        {"a tied note keeps its string", {tiedNote(6, 5)}, false, 960, 40, 960, false, false},
        {"a dead note keeps its string", {deadNote(6, 5)}, false, 960, 40, 960, false, false},
        {"a fourth note fits when four strings can be found",
         {note(1, 0), note(2, 0), note(6, 5)}, false, 960, 40, 960, false, true},
        {"a seventh note never fits",
         {note(1, 0), note(2, 0), note(3, 0), note(4, 0), note(5, 0), note(6, 0)}, false, 960, 52, 960, false, false},
        {"the only string of the pitch is taken", {note(6, 0)}, false, 960, 40, 960, false, false},
        {"a note over its own old place and its tie does not collide", {note(6, 0)}, true, 960, 40, 1920, true, true},
        {"a note ending where the new one starts does not overlap", {note(6, 0)}, false, 1920, 40, 960, false, true},
        {"a start before the first bar", {}, false, 959, 52, 240, false, false},
        {"a start at the end of the last bar", {}, false, 960 + 3840, 52, 240, false, false},
        {"a length passing the largest tick", {}, false, 960, 52, 2147483647LL - 959, false, false},
        {"a length of nothing", {}, false, 960, 52, 0, false, false},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScoreBuilder builder;
        builder.bar();
        Json chord = beat(duration(4));
        for (const Json& each : c.chord)
            chord["notes"].push_back(each);
        builder.beat(chord);
        if (c.continuation)
            builder.beat(beat(duration(4), {tiedNote(6, 0)}));
        const auto score = scoreFrom(builder.document());
        PianoRollCanvas canvas;
        canvas.setScore(score.get());
        // 0 names the chord's first note as the one being moved, which keeps it from colliding
        // with itself; -1 asks about a new note. A length of 1920 from tick 960 then also runs
        // over the tied beat at 1920, which must not block it either.
        const int moved = c.moveFirstNote ? 0 : -1;
        EXPECT_EQ(canvas.canPreviewNote(c.tick, c.pitch, c.length, moved), c.fits);
    }
}

TEST(NotePlacement, CaposAndFretCountsLimitWhereAPitchIsPlayed)
{
    ScoreBuilder builder;
    // These become tracks 1 and 2 after the builder's own track 0, and have to be there before the
    // lines below index into them.
    builder.track(5).track(6);
    Json& song = builder.song();
    song["tracks"][0]["offset"] = 2;
    song["tracks"][1]["isBanjoTrack"] = true;
    song["tracks"][1]["offset"] = 2;
    song["tracks"][1]["fretCount"] = 3;
    for (const auto& [string, pitch] : {std::pair{1, 62}, {2, 59}, {3, 55}, {4, 50}, {5, 67}})
        song["tracks"][1]["strings"][string - 1]["value"] = pitch;
    song["tracks"][2]["fretCount"] = 5;
    builder.bar();
    const auto score = scoreFrom(builder.document());
    struct ReachCase {
        const char* name;
        int track;
        int pitch;
        bool playable;
    };
    // With a capo at 2 the lowest pitch of track 0 is 40 + 2 = 42. The fret limit counts from the
    // nut: 64 + 24 = 88 is in reach and 89 is not, though 89 lies just 23 frets above the capo. On
    // the banjo, pitch 67 would need fret 5 of string 1, past its 3 frets, so the open short
    // string must be what makes it playable.
    const ReachCase cases[] = {
        {"below the capo", 0, 40, false},
        {"one fret below the capo", 0, 41, false},
        {"at the capo", 0, 42, true},
        {"the banjo's short string below its capo", 1, 67, true},
        {"a banjo long string below its capo", 1, 50, false},
        {"within a short fret count", 2, 65 + 5, true},
        {"past the fret count", 2, 65 + 6, false},
        {"past 24 frets on a guitar", 0, 64 + 25, false},
        {"the 24th fret", 0, 64 + 24, true},
    };
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(c.name);
        PianoRollCanvas canvas;
        canvas.setScore(score.get());
        canvas.setViewState(c.track, 0, 240, 0, 1.0, 1.0);
        EXPECT_EQ(canvas.isPitchPlayable(c.pitch), c.playable);
        // The bar is empty, so no other note competes for a string and both calls must agree.
        EXPECT_EQ(canvas.canPreviewNote(960, c.pitch, 480, -1), c.playable);
    }
}

TEST(NotePlacement, FretCountIsReadFromTheTrackWithItsDefault)
{
    // Numbers are clamped to 0 to 99, so 150 gives 99 and -5 gives 0. Text falls back to 24, and
    // so does an absent count, which the null entry stands for.
    const std::pair<Json, int> cases[] = {{Json(), 24}, {Json(150), 99}, {Json(-5), 0}, {Json("12"), 24}, {Json(17), 17}};
    for (const auto& [value, frets] : cases) {
        ScoreBuilder builder;
        builder.bar();
        const auto score = scoreFrom(builder.document());
        // The document is changed after the score was built from it, so the result shows that the
        // count is looked up there at the time of the call.
        if (value.is_null())
            score->document["song"]["tracks"][0].erase("fretCount");
        else
            score->document["song"]["tracks"][0]["fretCount"] = value;
        EXPECT_EQ(tesk::pianoRoll::fretCount(*score, 0), frets) << value.dump();
    }
}

TEST(NotePlacement, DrumsTakeAnyMidiNoteWhateverPlaysAlongside)
{
    ScoreBuilder builder;
    builder.song()["tracks"][0]["isPercussionTrack"] = true;
    // All six strings are occupied, which would rule out a further note on a guitar.
    builder.bar().beat(beat(duration(4), {note(1, 36), note(2, 38), note(3, 42), note(4, 46), note(5, 49), note(6, 51)}));
    const auto score = scoreFrom(builder.document());
    PianoRollCanvas canvas;
    canvas.setScore(score.get());
    EXPECT_TRUE(canvas.canPreviewNote(960, 0, 960, -1));
    EXPECT_TRUE(canvas.canPreviewNote(960, 127, 960, -1));
    EXPECT_TRUE(canvas.isPitchPlayable(0));
    EXPECT_FALSE(canvas.isPitchPlayable(128));
}

TEST(NotePlacement, TheSameQuestionIsAnsweredFromTheLastAnswer)
{
    ScoreBuilder builder;
    builder.bar().beat(beat(duration(4), {note(6, 0)}));
    const auto score = scoreFrom(builder.document());
    PianoRollCanvas canvas;
    canvas.setScore(score.get());
    EXPECT_FALSE(canvas.canPreviewNote(960, 40, 960, -1));
    // The note that blocked the string goes without the canvas being told: the same question keeps its answer,
    // another one looks again.
    score->tracks[0].measures[0].beats[0].notes.clear();
    EXPECT_FALSE(canvas.canPreviewNote(960, 40, 960, -1));
    EXPECT_TRUE(canvas.canPreviewNote(960, 40, 480, -1));
    // A rebuild forgets the answer.
    EXPECT_TRUE(canvas.canPreviewNote(960, 40, 480, -1));
    canvas.rebuild();
    EXPECT_TRUE(canvas.canPreviewNote(960, 40, 960, -1));
}

}
