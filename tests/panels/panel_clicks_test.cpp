// What a panel click removes from the cursor bar: every note of the cursor voice's beat at the tick that sounds the
// key (two strings at once, the capo and the banjo's short string counted, the other voice left alone), drum notes
// in both voices, and beats emptied into rests.
#include <gtest/gtest.h>

#include "editing/json_read.h"
#include "panels/panel_clicks.h"
#include "tests/panels/panel_scores.h"

namespace {

using namespace tesk::testing;
using tesk::Json;

// Returns pairs of string and value in the order the measure stores them, so the comparisons below
// also check that the remaining notes keep their order. The voice and beat asked for have to
// exist.
std::vector<std::pair<int, int>> notesOf(const Json& measure, int voice, int beatIndex)
{
    std::vector<std::pair<int, int>> notes;
    for (const Json& each : measure["voices"][voice]["beats"][beatIndex]["notes"])
        notes.emplace_back(each["string"].get<int>(), each["value"].get<int>());
    return notes;
}

int statusOf(const Json& measure, int voice, int beatIndex)
{
    // In these tests a beat that still has notes reads as 1 and one that has become a rest reads
    // as 2.
    return tesk::editing::beatStatus(measure["voices"][voice]["beats"][beatIndex]);
}

TEST(PanelClicks, AKeyRemovesEverySoundingNoteOfTheCursorVoiceOnly)
{
    ScoreBuilder builder;
    // The second track gets five strings for the banjo. Adding it moves the builder along, so
    // onTrack(0) goes back to fill the guitar first.
    builder.track(5).onTrack(0);
    builder.bar()
        // E4 twice (open string 1 and string 2 at fret 5), and B3 at 960; then C4 at 1920.
        .beat(beat(duration(4), {note(1, 0), note(2, 5), note(3, 4)}))
        .beat(beat(duration(4), {note(2, 1)}))
        .voice(1)
        .beat(beat(duration(4), {note(4, 14)}));
    // The guitar's notes ended in voice 1, so voice 0 is chosen again before the banjo's beat is
    // added.
    builder.onTrack(1).voice(0).beat(beat(duration(4), {note(5, 0), note(4, 3), note(3, 1)}));
    auto& tracks = builder.song()["tracks"];
    shapeTrack(tracks[0], standardTuning);
    shapeTrack(tracks[1], banjoTuning, 2, true);
    const tesk::Score score(builder.take());
    const Json& guitarBar = score.document["song"]["tracks"][0]["measures"][0];
    const Json& banjoBar = score.document["song"]["tracks"][1]["measures"][0];

    // A key is matched against the pitch as shown, which includes the transposition: B3 is 55 + 4
    // = 59, and at -3 it answers to 56. The tick has to be the start of a beat, so 1000 finds
    // nothing although the beat from 960 still sounds. On the banjo, string 3 at fret 1 lies under
    // capo 2 and sounds 55 + 2 = 57, while the short string stays at 67.
    const struct {
        const char* name;
        int track;
        int voice;
        std::int64_t tick;
        int pitch;
        int transposition;
        bool removed;
        std::vector<std::pair<int, int>> left;
    } cases[] = {
        {"both strings sounding E4 go at once", 0, 0, 960, 64, 0, true, {{3, 4}}},
        {"in voice 2 only its own E4 goes", 0, 1, 960, 64, 0, true, {}},
        {"a key not sounding removes nothing", 0, 0, 960, 65, 0, false, {{1, 0}, {2, 5}, {3, 4}}},
        {"the key is in shown pitch", 0, 0, 960, 56, -3, true, {{1, 0}, {2, 5}}},
        {"a beat starting elsewhere is left alone", 0, 0, 1000, 64, 0, false, {{1, 0}, {2, 5}, {3, 4}}},
        {"banjo: the short string ignores capo 2", 1, 0, 960, 67, 0, true, {{4, 3}, {3, 1}}},
        {"banjo: a fret under the capo sounds the capo", 1, 0, 960, 57, 0, true, {{5, 0}, {4, 3}}},
    };
    for (const auto& c : cases) {
        // The removal edits the measure in place, so each case works on a fresh copy and the
        // score's document stays as built.
        Json measure = c.track == 0 ? guitarBar : banjoBar;
        const bool removed = tesk::panels::removeKeyboardPitch(measure, c.voice, c.tick,
                                                               score.tracks.at(c.track), c.pitch, c.transposition);
        EXPECT_EQ(removed, c.removed) << c.name;
        if (c.voice == 0) {
            EXPECT_EQ(notesOf(measure, 0, 0), c.left) << c.name;
        } else {
            // Voice 1 held just the one note, string 4 at fret 14, which is 50 + 14 = 64. Its beat
            // must become a rest, while all three notes of voice 0 stay, including the two that
            // sound the same key.
            EXPECT_EQ(statusOf(measure, 1, 0), 2) << c.name << ": emptied beats become rests";
            EXPECT_EQ(notesOf(measure, 0, 0).size(), 3u) << c.name;
        }
    }
}

TEST(PanelClicks, NotesOnStringsTheTrackLacksAreKept)
{
    ScoreBuilder builder;
    builder.bar().beat(beat(duration(4), {note(1, 0)}));
    shapeTrack(builder.song()["tracks"][0], standardTuning);
    const tesk::Score score(builder.take());
    Json measure = score.document["song"]["tracks"][0]["measures"][0];
    // The note is added to the copied measure only, after the score was built. String 9 has no
    // tuning in this track, so it has no pitch to compare with the key.
    measure["voices"][0]["beats"][0]["notes"].push_back(note(9, 0));
    EXPECT_TRUE(tesk::panels::removeKeyboardPitch(measure, 0, 960, score.tracks.at(0), 64, 0));
    EXPECT_EQ(notesOf(measure, 0, 0), (std::vector<std::pair<int, int>>{{9, 0}}));
    // One note is left, so the beat must not turn into a rest.
    EXPECT_EQ(statusOf(measure, 0, 0), 1);
}

TEST(PanelClicks, ADrumNoteGoesFromBothVoicesAndAFretboardPositionIsFound)
{
    ScoreBuilder builder;
    builder.bar()
        .beat(beat(duration(4), {note(1, 38), note(2, 42)}))
        .voice(1)
        .beat(beat(duration(4), {note(5, 38)}));
    shapeTrack(builder.song()["tracks"][0], standardTuning, 0, false, true);
    const tesk::Score score(builder.take());
    Json measure = score.document["song"]["tracks"][0]["measures"][0];
    // Drum 36 is not in the beat, so the call returns false, and the next removal starts from an
    // unchanged measure.
    EXPECT_FALSE(tesk::panels::removeDrumNote(measure, 960, 36));
    // Drum 38 is on string 1 in one voice and on string 5 in the other, so it is matched by value
    // and not by string.
    EXPECT_TRUE(tesk::panels::removeDrumNote(measure, 960, 38));
    EXPECT_EQ(notesOf(measure, 0, 0), (std::vector<std::pair<int, int>>{{2, 42}}));
    EXPECT_EQ(statusOf(measure, 1, 0), 2);

    // The arguments after the measure are voice, beat, string and fret, with an optional capo.
    // Beat indexes outside the voice, -1 included, give false.
    EXPECT_TRUE(tesk::panels::beatHasPosition(measure, 0, 0, 2, 42));
    EXPECT_FALSE(tesk::panels::beatHasPosition(measure, 0, 0, 2, 41));
    EXPECT_FALSE(tesk::panels::beatHasPosition(measure, 0, 1, 2, 42)) << "past the voice's last beat";
    EXPECT_FALSE(tesk::panels::beatHasPosition(measure, 0, -1, 2, 42));
    // Both frets are first raised to the capo when they lie below it. With capo 40, frets 41 and
    // 42 stay as they are and differ; with capo 43, the stored 42 becomes 43 and matches.
    EXPECT_FALSE(tesk::panels::beatHasPosition(measure, 0, 0, 2, 41, 40)) << "frets apart above the capo";
    EXPECT_TRUE(tesk::panels::beatHasPosition(measure, 0, 0, 2, 43, 43)) << "the capo's place holds the note under it";
}

}
