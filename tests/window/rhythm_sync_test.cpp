/*
 * Checks how a cursor position in a score becomes the marks shown for rhythm, note, beat and bar.
 * A small score is built as JSON with a different situation on each beat, and marksAt is asked
 * about it with varying cursors, selections and layouts. Checked ids are compared as one sorted
 * string, so a mark too many fails just as a missing one does. The last test covers the dynamic
 * and tempo mappings, which need no score.
 */
#include "window/commands/rhythm_sync.h"

#include "model/score.h"
#include "tests/model/score_builder.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <optional>
#include <string>

namespace {

using namespace tesk::testing;
using tesk::Json;
namespace sync = tesk::rhythmSync;

// The type name is the same for every value, so only the number tells one setting from another.
Json enumValue(int value)
{
    return Json{{"$enum", "Any"}, {"value", value}};
}

// Bar 1 (double bar, repeat close, Segno): a quarter on string 1 (hammer, palm mute, velocity 64, half sounding),
// a dotted eighth tie on string 2 with two slides and tremolo picking on a beat with vibrato, an upstroke, slap and
// 8va, a quarter-triplet rest with a forced bracket and a closed wah shown, and an empty half beat marked 8vb.
// Bar 2 is empty.
tesk::Score fixture()
{
    Json first = note(1, 3);
    first["effect"]["hammer"] = true;
    first["effect"]["palmMute"] = true;
    first["velocity"] = 64;
    first["durationPercent"] = 0.5;
    Json tie = note(2, 5);
    tie["type"]["value"] = 2;
    tie["effect"]["slides"] = Json::array({enumValue(1), enumValue(-1)});
    tie["effect"]["tremoloPicking"] = {{"duration", duration(16)}};
    tie["effect"]["leftHandFinger"] = enumValue(2);
    Json second = beat(duration(8, true), {tie});
    second["effect"]["vibrato"] = true;
    second["effect"]["stroke"]["direction"]["value"] = 1;
    second["effect"]["slapEffect"]["value"] = 2;
    second["octave"]["value"] = 1;
    // A quarter with three in the time of two lasts 960 * 2 / 3 = 640 ticks, the length the tuplet
    // test expects.
    Json third = rest(duration(4, false, 3, 2));
    third["display"]["forceBracket"] = true;
    Json mix = kind("MixTableChange");
    mix["wah"] = {{"value", 100}, {"display", true}};
    third["effect"]["mixTableChange"] = mix;
    // The beat has a half duration of its own, yet its row expects the entry duration, because an
    // empty beat shows what would be entered there. Only its octave is read from it.
    Json fourth = emptyBeat();
    fourth["duration"] = duration(2);
    fourth["octave"]["value"] = 3;

    ScoreBuilder builder;
    builder.bar().beat(beat(duration(4), {first})).beat(second).beat(third).beat(fourth);
    // These header changes must come before the next bar() call, since they belong to the bar
    // added last.
    builder.lastHeader()["hasDoubleBar"] = true;
    builder.lastHeader()["repeatClose"] = 2;
    builder.lastHeader()["direction"] = {{"$type", "DirectionSign"}, {"name", "Segno"}};
    builder.bar();
    return tesk::Score(builder.document());
}

// Entries that are present but off are left out. Sorting makes the result independent of the order
// in which the marks are kept.
std::string checkedIds(const sync::Marks& marks)
{
    QStringList ids;
    for (const auto& [id, on] : marks.checks)
        if (on)
            ids << id;
    ids.sort();
    return ids.join(' ').toStdString();
}

std::string sorted(QStringList ids)
{
    ids.sort();
    return ids.join(' ').toStdString();
}

TEST(RhythmSync, EachCursorPositionShowsWhatItsBeatAndNoteCarry)
{
    const tesk::Score score = fixture();
    const QStringList bar1{"BarNotation_DoubleBar", "BarNotation_RepeatClose", "BarNotation_Segno"};
    struct Row {
        const char* name;
        int bar;
        int beat;
        int string;
        // The two tie rows differ only in this flag: under a range the tie, finger, vibrato,
        // stroke and slap marks go, while the duration, slides, tremolo picking and octave stay.
        bool range;
        // Replaces only the rhythm marks with the entry duration; the note's effects, sounding
        // length and velocity still come from the cursor's note.
        bool pianoRoll;
        QStringList checked;  // besides the bar's own notations
        QString percent;
        // Empty when the cursor string holds no note. The fixture sets a velocity only on the
        // first note, so the 95 of the tie rows is what the note builder supplies.
        std::optional<int> velocity;
    } const rows[] = {
        {"quarter with a note on the cursor string", 0, 0, 1, false, false,
         {"Rhythm_Quarter", "NoteEffect_HammerOnPullOff", "NoteEffect_PalmMute"}, "50%", 64},
        {"same beat, a string without a note", 0, 0, 2, false, false, {"Rhythm_Quarter"}, "100%", std::nullopt},
        {"tie with slides and tremolo picking", 0, 1, 2, false, false,
         {"Rhythm_Eighth", "Rhythm_Dotted", "Note_Tie", "NoteEffect_ShiftSlide", "NoteEffect_SlideIntoBelow",
          "NoteEffect_TremoloPicking_2", "BeatEffect_WideVibrato", "BeatEffect_Upstroke", "BeatEffect_Slap",
          "Note_8va", "Fingering_Left2"},
         "100%", 95},
        {"the same under a range selection", 0, 1, 2, true, false,
         {"Rhythm_Eighth", "Rhythm_Dotted", "NoteEffect_ShiftSlide", "NoteEffect_SlideIntoBelow",
          "NoteEffect_TremoloPicking_2", "Note_8va"},
         "100%", 95},
        {"triplet rest with a wah", 0, 2, 1, false, false,
         {"Rhythm_Quarter", "Rhythm_Rest", "WahWah_Close", "WahWah_On"}, "100%", std::nullopt},
        {"empty beat: the entry duration, the beat's octave", 0, 3, 1, false, false,
         {"Rhythm_Sixteenth", "Note_8vb"}, "100%", std::nullopt},
        {"after the last beat", 0, 4, 1, false, false, {"Rhythm_Sixteenth"}, "100%", std::nullopt},
        {"piano-roll layout shows the entry duration", 0, 0, 1, false, true,
         {"Rhythm_Sixteenth", "NoteEffect_HammerOnPullOff", "NoteEffect_PalmMute"}, "50%", 64},
        {"an empty bar", 1, 0, 1, false, false, {"Rhythm_Sixteenth"}, "100%", std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sync::Cursor cursor;
        cursor.at = {0, row.bar, 0, row.beat, row.string};
        cursor.rangeSelection = row.range;
        cursor.anchorBar = cursor.endBar = row.bar;
        cursor.selectionContains = [](int, std::int64_t) { return true; };
        // The entry duration is a sixteenth, which no beat of the fixture has, so Rhythm_Sixteenth
        // in a row can only come from it.
        const sync::Marks marks = sync::marksAt(score, cursor, duration(16), row.pianoRoll);
        QStringList expected = row.checked;
        // The bar's notations are expected at each position in bar 1, even after its last beat.
        if (row.bar == 0)
            expected << bar1;
        EXPECT_EQ(checkedIds(marks), sorted(expected));
        EXPECT_EQ(marks.soundDuration, row.percent);
        EXPECT_EQ(marks.velocity, row.velocity);
    }
}

TEST(RhythmSync, TupletFacesAndTheForcedBracketFollowTheCursorBeat)
{
    const tesk::Score score = fixture();
    sync::Cursor cursor;
    cursor.at = {0, 0, 0, 2, 1};
    sync::Marks marks = sync::marksAt(score, cursor, duration(4), false);
    EXPECT_EQ(marks.tupletEnters, 3);
    EXPECT_EQ(marks.tupletTimes, 2);
    EXPECT_EQ(marks.entryLength, 640);
    EXPECT_FALSE(marks.forceTupletBracket) << "only a range selection within one bar shows it";

    cursor.rangeSelection = true;
    // The triplet rest starts at 960 + 960 + 720 = 2640: the bar starts at 960, the quarter takes
    // 960 ticks and the dotted eighth 720. The selection therefore holds the rest but neither beat
    // before it.
    cursor.selectionContains = [](int, std::int64_t tick) { return tick >= 960 + 960 + 720; };
    EXPECT_TRUE(sync::marksAt(score, cursor, duration(4), false).forceTupletBracket);
    // Moving only the end makes the selection span two bars, which hides the bracket again.
    cursor.endBar = 1;
    EXPECT_FALSE(sync::marksAt(score, cursor, duration(4), false).forceTupletBracket);
}

TEST(RhythmSync, VelocitiesAndTemposMapToWhatTheButtonsShow)
{
    // Levels change in steps of 16, so 64 and 79 fall on either side of a change. A velocity of
    // 140, above the MIDI maximum of 127, stays at the top level.
    const std::pair<int, int> levels[] = {{0, 0}, {7, 0}, {15, 0}, {31, 1}, {47, 2}, {64, 3},
                                          {79, 4}, {95, 5}, {111, 6}, {127, 7}, {140, 7}};
    for (const auto& [velocity, level] : levels)
        EXPECT_EQ(sync::dynamicLevel(velocity), level) << velocity;
    EXPECT_EQ(sync::dynamicNames()[3], QStringLiteral("mp"));
    // Values are rounded and then held between 1 and 1000: 119.5 shows 120, 1000.6 would round to
    // 1001 but shows 1000, and both 0.4 and -5 show 1.
    const std::pair<double, int> tempos[] = {{0.4, 1}, {1000.6, 1000}, {119.5, 120}, {-5.0, 1}};
    for (const auto& [value, shown] : tempos)
        EXPECT_EQ(sync::shownTempo(value), shown) << value;
}

}
