// The note bars the canvas collects from a score: ties joined into one bar, empty beats counted, drums, the banjo's
// short string, transposition, voices, effect ids and the other tracks as ghosts.
#include <gtest/gtest.h>

#include <tuple>

#include "tests/pianoroll/piano_roll_fixture.h"

namespace {

using namespace tesk::testing;

// (measure, beat, note, pitch, tick, length, string)
using ItemRow = std::tuple<int, int, int, int, int, int, int>;

// Copies each item into a tuple in canvas order, so one vector comparison checks place, pitch,
// time and string together, and a missing, extra or reordered bar fails it as well.
std::vector<ItemRow> rowsOf(const PianoRollCanvas& canvas)
{
    std::vector<ItemRow> rows;
    for (const PianoRollCanvas::NoteItem& item : canvas.items())
        rows.emplace_back(item.measure, item.beat, item.note, item.pitch, item.tick, item.length, item.string);
    return rows;
}

// The note starts are a list of their own that also holds the sounds of ghost tracks, which is why
// a row carries its track.
std::vector<std::tuple<int, int, int>> eventsOf(const PianoRollCanvas& canvas)
{
    std::vector<std::tuple<int, int, int>> rows;
    for (const PianoRollCanvas::NoteEvent& event : canvas.events())
        rows.emplace_back(event.tick, event.pitch, event.track);
    return rows;
}

TEST(CanvasCollection, TiesJoinTheirNoteAndEmptyBeatsStillCount)
{
    ScoreBuilder builder;
    builder.bar()
        .beat(beat(duration(4), {note(1, 5)}))          // 960
        .beat(beat(duration(4), {tiedNote(1, 5)}))      // 1920: continues the note above
        .beat(emptyBeat())                              // takes no time, but is beat 2
        .beat(beat(duration(4), {note(2, 3), lasting(note(3, 0), 0.5)}))  // 2880
        .beat(beat(duration(4), {tiedNote(4, 7)}));     // 3840: nothing to continue
    builder.bar().beat(beat(duration(2), {tiedNote(2, 3)}));  // 4800: the note it would continue ended at 3840
    const auto score = scoreFrom(builder.document());
    PianoRollCanvas canvas;
    canvas.setScore(score.get());
    // The quarters of bar 1 advance 960 ticks each from 960 and the empty beat adds none, so beats
    // 2 and 3 both fall on tick 2880. The first row is 64 + 5 = 69, lasting 960 + 960 = 1920; the
    // note at half length lasts 480. A tie with nothing to continue, as at 3840 and 4800, still
    // gets a bar of its own.
    const std::vector<ItemRow> expected{
        {0, 0, 0, 69, 960, 1920, 1},
        {0, 3, 0, 62, 2880, 960, 2},
        {0, 3, 1, 55, 2880, 480, 3},
        {0, 4, 0, 57, 3840, 960, 4},
        {1, 0, 0, 62, 4800, 1920, 2},
    };
    EXPECT_EQ(rowsOf(canvas), expected);
    // Tied notes start no new sound.
    const std::vector<std::tuple<int, int, int>> events{{960, 69, 0}, {2880, 62, 0}, {2880, 55, 0}};
    // The unmatched ties at 3840 and 4800 are drawn but add no event, so five bars give three
    // events.
    EXPECT_EQ(eventsOf(canvas), events);
}

TEST(CanvasCollection, PitchesFollowDrumsCaposBanjosAndTransposition)
{
    ScoreBuilder builder;
    // The builder starts with one guitar track; these calls append a five-string and a six-string
    // track as tracks 1 and 2.
    builder.track(5).track(6);
    Json& song = builder.song();
    song["tracks"][0]["offset"] = 2;  // capo 2 on the guitar
    song["tracks"][1]["isBanjoTrack"] = true;
    song["tracks"][1]["offset"] = 3;
    // String numbers count from 1, the array from 0. String 5 is the short one, tuned above the
    // others.
    for (const auto& [string, pitch] : {std::pair{1, 62}, {2, 59}, {3, 55}, {4, 50}, {5, 67}})
        song["tracks"][1]["strings"][string - 1]["value"] = pitch;
    song["tracks"][2]["isPercussionTrack"] = true;
    builder.bar();
    builder.onTrack(0).beat(beat(duration(4), {note(6, 0), note(1, 5)}));
    builder.onTrack(1).beat(beat(duration(4), {note(5, 0), note(1, 0)}));
    builder.onTrack(2).beat(beat(duration(4), {note(1, 38), note(2, 42)}));
    const auto score = scoreFrom(builder.document());

    struct PitchCase {
        const char* name;
        int track;
        int transposition;
        std::vector<int> pitches;
    };
    // Frets count from the nut, so a capo raises only the notes below it: with capo 2 the open low
    // string gives 40 + 2 = 42, while fret 5 stays 64 + 5 = 69. On the banjo, capo 3 lifts string
    // 1 to 62 + 3 = 65 and leaves string 5 at 67. A transposition of -3 then turns 42 into 39.
    const PitchCase cases[] = {
        {"an open string under a capo sounds at the capo", 0, 0, {42, 69}},
        {"the banjo's short string ignores a capo below the fifth fret", 1, 0, {67, 65}},
        {"a drum note is its fret value", 2, 0, {38, 42}},
        {"transposition moves every shown pitch", 0, -3, {39, 66}},
    };
    for (const PitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new canvas for each case keeps the track and transposition of one case out of the
        // next.
        PianoRollCanvas canvas;
        canvas.setScore(score.get());
        canvas.setViewState(c.track, 0, 240, c.transposition, 1.0, 1.0);
        std::vector<int> pitches;
        for (const PianoRollCanvas::NoteItem& item : canvas.items())
            pitches.push_back(item.pitch);
        EXPECT_EQ(pitches, c.pitches);
    }
}

TEST(CanvasCollection, TheSecondVoiceShowsItsOwnBeats)
{
    ScoreBuilder builder;
    // In the second voice the quarter rest is beat 0 and takes 960 ticks, so the note is beat 1 at
    // 1920, with pitch 40 + 3 = 43. The half note of the first voice must not appear.
    builder.bar().beat(beat(duration(2), {note(1, 0)})).voice(1).beat(rest(duration(4))).beat(beat(duration(4), {note(6, 3)}));
    const auto score = scoreFrom(builder.document());
    PianoRollCanvas canvas;
    canvas.setScore(score.get());
    canvas.setViewState(0, 3, 240, 0, 1.0, 1.0);  // any voice above 0 is the second
    EXPECT_EQ(canvas.voice(), 1);
    const std::vector<ItemRow> expected{{0, 1, 0, 43, 1920, 960, 6}};
    EXPECT_EQ(rowsOf(canvas), expected);
}

TEST(CanvasCollection, EffectIdsListTheNoteThenTheBeatEffects)
{
    Json muted = note(3, 2);
    muted["effect"]["palmMute"] = true;
    muted["effect"]["vibrato"] = true;
    muted["effect"]["slides"] = Json::array({Json{{"$enum", "SlideType"}, {"value", 1}}});
    Json dead = note(2, 0);
    dead["type"]["value"] = 3;
    dead["effect"]["harmonic"] = Json{{"$type", "HarmonicEffect"}, {"type", 4}};
    Json slapped = beat(duration(4), {muted, dead});
    // The slap is set before the pick stroke, yet the stroke is expected first: the order of the
    // ids is the canvas's own.
    slapped["effect"]["slapEffect"]["value"] = 2;
    slapped["effect"]["pickStroke"]["value"] = 1;
    ScoreBuilder builder;
    builder.bar().beat(slapped).beat(beat(duration(4), {note(1, 0)}));
    const auto score = scoreFrom(builder.document());
    PianoRollCanvas canvas;
    canvas.setScore(score.get());
    // Stops the test on a wrong count, because the indexing below would otherwise run past the
    // end.
    ASSERT_EQ(canvas.items().size(), 3);
    EXPECT_EQ(canvas.items()[0].effects,
              (QList<QString>{"NoteEffect_PalmMute", "NoteEffect_Vibrato", "NoteEffect_LegatoSlide",
                              "BeatEffect_PickStroke_Up", "BeatEffect_Slap"}));
    EXPECT_EQ(canvas.items()[1].effects,
              (QList<QString>{"NoteEffect_DeadNote", "NoteEffect_Harmonic_Artificial", "BeatEffect_PickStroke_Up",
                              "BeatEffect_Slap"}));
    // The slap and the stroke reach both notes of their own beat but must not carry over to the
    // next beat.
    EXPECT_TRUE(canvas.items()[2].effects.isEmpty());
}

TEST(CanvasCollection, OtherTracksAreGhostsWithTheirOwnTranspositionUnlessHidden)
{
    ScoreBuilder builder;
    builder.track(6).track(6);
    builder.bar();
    builder.onTrack(0).beat(beat(duration(4), {note(1, 0)}));
    builder.onTrack(1).beat(beat(duration(4), {note(1, 2)})).beat(beat(duration(4), {tiedNote(1, 2)}));
    // This note is in the second voice while the canvas shows the first, so ghosts are not limited
    // to the voice on display.
    builder.onTrack(2).voice(1).beat(beat(duration(2), {note(2, 1)}));
    const auto score = scoreFrom(builder.document());
    PianoRollCanvas canvas;
    canvas.trackTransposition = [](int track) { return track == 2 ? 12 : 0; };
    canvas.setScore(score.get());
    EXPECT_TRUE(canvas.ghosts().isEmpty());
    canvas.setMultitrack(true, {});
    // Track 1's strings are 65 60 55 50 45 40 (the builder's fourths); its tie joins the ghost before it.
    ASSERT_EQ(canvas.ghosts().size(), 2);
    EXPECT_EQ(canvas.ghosts()[0].track, 1);
    EXPECT_EQ(canvas.ghosts()[0].pitch, 67);
    EXPECT_EQ(canvas.ghosts()[0].length, 1920);
    EXPECT_EQ(canvas.ghosts()[1].track, 2);
    EXPECT_EQ(canvas.ghosts()[1].pitch, 60 + 1 + 12);
    // The shown track's note is listed along with the ghosts. The tie on track 1 lengthens its bar
    // without adding a start.
    const std::vector<std::tuple<int, int, int>> events{{960, 64, 0}, {960, 67, 1}, {960, 73, 2}};
    EXPECT_EQ(eventsOf(canvas), events);

    // The second argument names the tracks to hide, so track 2 drops out and track 1 stays.
    canvas.setMultitrack(true, {2});
    ASSERT_EQ(canvas.ghosts().size(), 1);
    EXPECT_EQ(canvas.ghosts()[0].track, 1);
}

TEST(CanvasCollection, ManyBarsGetOneChunkRectanglePer128Notes)
{
    ScoreBuilder builder;
    // 40 bars of 8 notes give 320, which split into chunks of 128, 128 and 64. String and fret
    // change from bar to bar, so the rectangles also differ in height on the canvas.
    for (int bar = 0; bar < 40; ++bar)
        builder.bar().beats(8, beat(duration(8), {note(1 + bar % 6, bar % 12)}));
    const auto score = scoreFrom(builder.document());
    PianoRollCanvas canvas;
    canvas.setScore(score.get());
    ASSERT_EQ(canvas.items().size(), 320);
    ASSERT_EQ(canvas.chunks().size(), 3);
    for (int chunk = 0; chunk < 3; ++chunk) {
        QRectF united;
        // The last chunk is short: it starts at 256 and must stop at 320, not 384.
        for (int i = chunk * 128; i < std::min(320, chunk * 128 + 128); ++i)
            united = united.isNull() ? canvas.items()[i].rect : united.united(canvas.items()[i].rect);
        EXPECT_EQ(canvas.chunks()[chunk], united) << chunk;
    }
    ASSERT_EQ(canvas.xIndex().size(), 320u);
    // Pairs compare by their first member first, so this shows that x never decreases along the
    // index.
    EXPECT_TRUE(std::is_sorted(canvas.xIndex().begin(), canvas.xIndex().end()));
    EXPECT_DOUBLE_EQ(canvas.xIndex().front().first, 7.0);
}

}
