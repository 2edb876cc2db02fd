/*
 * Feeds the JSON of one note, together with that of its beat, to makeNote and compares chosen
 * members of the model note that comes back. One table holds notes that must be made, a second
 * those that must come back as null because they fit no string of the track. Both go through the
 * same helper, which fixes the string count and the default velocity. Bends are also tested
 * directly, since their points need a conversion of units that a single pointer lookup would show
 * poorly.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "online/songsterr_note.h"

namespace {

using tesk::Json;

// One call of makeNote. The beat is given separately because several effects fall back to it when
// the note does not have them.
struct NoteCase {
    const char* name;
    Json note;
    Json beat;
    bool percussion;
    // The note's 0-based place in its beat. It matters for percussion, where the string is taken
    // from this place and not from the note.
    int index;
    // Members of the made note by JSON Pointer, and their values.
    std::vector<std::pair<const char*, Json>> expected;
};

// Six strings make 0 to 5 the valid string numbers. The 63 is the velocity a note gets without a
// dynamic that is recognised, which is why "MF" in capitals expects 63 and "mf" 79.
Json made(const NoteCase& c)
{
    return songsterrNative::makeNote(c.note, c.beat, c.percussion, c.index, 6, 63);
}

// Strings go from 0-based to 1-based after truncation, so 2.7 becomes 2 and then 3, and the drum
// note at index 3 lands on string 4 although it names 40. Frets are clamped to 0 to 99. A member
// of the note wins over the same one of its beat, even when it is unusable: the tremolo "fast"
// hides the beat's valid pair and leaves no tremolo. Words are matched by exact case.
TEST(SongsterrNote, NotesAndTheirEffects)
{
    // In these braces a pair that starts with text becomes an object member, while {1, 16} becomes
    // an array. Slide words are read one after another from the start, without separators, and
    // reading stops at the first thing that is no known word. The slides then come out in a fixed
    // order and not in that of the text: "legatoabove" and "abovelegato" both give 2, 4, and
    // "belowshift" gives 1, 3. A tapped harmonic without a fret of its own uses 12.
    const NoteCase cases[] = {
        {"plain note", {{"string", 1}, {"fret", 5}}, Json::object(), false, 0,
         {{"/$type", "Note"}, {"/string", 2}, {"/value", 5}, {"/type/value", 1}, {"/velocity", 63},
          {"/effect/rightHandFinger/value", -1}, {"/effect/harmonic", nullptr}, {"/effect/slides", Json::array()}}},
        {"float string truncated", {{"string", 2.7}}, Json::object(), false, 0, {{"/string", 3}, {"/value", 0}}},
        {"drum note takes its place", {{"string", 40}, {"fret", 38}}, Json::object(), true, 3, {{"/string", 4}, {"/value", 38}}},
        {"fret above 99", {{"string", 0}, {"fret", 120}}, Json::object(), false, 0, {{"/value", 99}}},
        {"negative fret", {{"string", 0}, {"fret", -3}}, Json::object(), false, 0, {{"/value", 0}}},
        {"tie before dead", {{"string", 0}, {"tie", true}, {"dead", true}}, Json::object(), false, 0, {{"/type/value", 2}}},
        {"dead", {{"string", 0}, {"dead", true}}, Json::object(), false, 0, {{"/type/value", 3}}},
        {"note dynamic", {{"string", 0}, {"velocity", "mf"}}, Json::object(), false, 0, {{"/velocity", 79}}},
        {"dynamic in capitals", {{"string", 0}, {"velocity", "MF"}}, Json::object(), false, 0, {{"/velocity", 63}}},
        {"palm mute and let ring from the beat", {{"string", 0}, {"palmMute", true}},
         {{"palmMute", true}, {"letRing", true}}, false, 0, {{"/effect/palmMute", true}, {"/effect/letRing", true}}},
        {"note flags", {{"string", 0}, {"hp", true}, {"staccato", true}, {"ghost", true}}, Json::object(), false, 0,
         {{"/effect/hammer", true}, {"/effect/staccato", true}, {"/effect/ghostNote", true}, {"/effect/vibrato", false}}},
        {"wide vibrato alone", {{"string", 0}, {"wideVibrato", true}}, Json::object(), false, 0, {{"/effect/vibrato", true}}},
        {"vibrato false, wide vibrato true", {{"string", 0}, {"vibrato", false}, {"wideVibrato", true}}, Json::object(),
         false, 0, {{"/effect/vibrato", true}}},
        {"left-hand vibrato", {{"string", 0}, {"leftHandVibrato", true}}, Json::object(), false, 0, {{"/effect/vibrato", true}}},
        {"accent", {{"string", 0}, {"accentuated", 1}}, Json::object(), false, 0,
         {{"/effect/accentuatedNote", true}, {"/effect/heavyAccentuatedNote", false}}},
        {"heavy accent", {{"string", 0}, {"accentuated", 2}}, Json::object(), false, 0,
         {{"/effect/accentuatedNote", false}, {"/effect/heavyAccentuatedNote", true}}},
        {"harmonic word in capitals", {{"string", 0}, {"harmonic", "Natural"}}, Json::object(), false, 0,
         {{"/effect/harmonic", nullptr}}},
        {"natural harmonic", {{"string", 0}, {"harmonic", "natural"}}, Json::object(), false, 0,
         {{"/effect/harmonic/$type", "NaturalHarmonic"}}},
        {"tapped harmonic at 12", {{"string", 0}, {"harmonic", "tapped"}}, Json::object(), false, 0,
         {{"/effect/harmonic/$type", "TappedHarmonic"}, {"/effect/harmonic/fret", 12}}},
        {"note fret before the beat's", {{"string", 0}, {"harmonicFret", 7}},
         {{"harmonic", "tapped"}, {"harmonicFret", 5}}, false, 0, {{"/effect/harmonic/fret", 7}}},
        {"beat's harmonic fret, clamped", {{"string", 0}}, {{"harmonic", "tapped"}, {"harmonicFret", 500}}, false, 0,
         {{"/effect/harmonic/fret", 99}}},
        {"pinch harmonic of the beat", {{"string", 0}}, {{"harmonic", "pinch"}}, false, 0,
         {{"/effect/harmonic/$type", "PinchHarmonic"}}},
        {"trill", {{"string", 0}, {"trill", {{"auxiliaryFret", 7}}}}, Json::object(), false, 0,
         {{"/effect/trill/$type", "TrillEffect"}, {"/effect/trill/fret", 7}, {"/effect/trill/duration/value", 16}}},
        {"tremolo picking", {{"string", 0}, {"tremolo", {1, 16}}}, Json::object(), false, 0,
         {{"/effect/tremoloPicking/duration/value", 16}}},
        {"tremolo of the beat", {{"string", 0}}, {{"tremolo", {1, 32}}}, false, 0,
         {{"/effect/tremoloPicking/duration/value", 32}}},
        {"tremolo not starting with 1", {{"string", 0}, {"tremolo", {2, 16}}}, Json::object(), false, 0,
         {{"/effect/tremoloPicking", nullptr}}},
        {"tremolo of three", {{"string", 0}, {"tremolo", {1, 16, 0}}}, Json::object(), false, 0,
         {{"/effect/tremoloPicking", nullptr}}},
        {"tremolo value as text", {{"string", 0}, {"tremolo", {1, "16"}}}, Json::object(), false, 0,
         {{"/effect/tremoloPicking", nullptr}}},
        {"invalid note tremolo hides the beat's", {{"string", 0}, {"tremolo", "fast"}}, {{"tremolo", {1, 16}}}, false,
         0, {{"/effect/tremoloPicking", nullptr}}},
        {"legato then above", {{"string", 0}, {"slide", "legatoabove"}}, Json::object(), false, 0,
         {{"/effect/slides", Json::parse(R"([{"$enum":"SlideType","value":2},{"$enum":"SlideType","value":4}])")}}},
        {"above then legato", {{"string", 0}, {"slide", "abovelegato"}}, Json::object(), false, 0,
         {{"/effect/slides/0/value", 2}, {"/effect/slides/1/value", 4}}},
        {"shift then below", {{"string", 0}, {"slide", "belowshift"}}, Json::object(), false, 0,
         {{"/effect/slides/0/value", 1}, {"/effect/slides/1/value", 3}}},
        {"slides in come last", {{"string", 0}, {"slide", "downwardsupwardsshift"}}, Json::object(), false, 0,
         {{"/effect/slides/0/value", 1}, {"/effect/slides/1/value", -1}, {"/effect/slides/2/value", -2}}},
        {"a space stops the words", {{"string", 0}, {"slide", "shift shift"}}, Json::object(), false, 0,
         {{"/effect/slides", Json::parse(R"([{"$enum":"SlideType","value":1}])")}}},
        {"slide words in capitals", {{"string", 0}, {"slide", "Shift"}}, Json::object(), false, 0,
         {{"/effect/slides", Json::array()}}},
        {"index finger", {{"string", 0}, {"rightFingering", "i"}}, Json::object(), false, 0,
         {{"/effect/rightHandFinger/value", 1}}},
        {"two fingers count where they start", {{"string", 0}, {"rightFingering", "ma"}}, Json::object(), false, 0,
         {{"/effect/rightHandFinger/value", 2}}},
        {"unknown finger", {{"string", 0}, {"rightFingering", "x"}}, Json::object(), false, 0,
         {{"/effect/rightHandFinger/value", -1}}},
        {"bend", {{"string", 0}, {"bend", {{"points", {{{"position", 0}, {"tone", 50}}}}}}}, Json::object(), false, 0,
         {{"/effect/bend/$type", "BendEffect"}, {"/effect/bend/value", 2}}},
    };
    for (const NoteCase& c : cases) {
        const Json note = made(c);
        // Stops at a dropped note, because looking up a pointer with a default throws on a Json
        // that is not an object.
        ASSERT_TRUE(note.is_object()) << c.name;
        // Each listed member is checked and the others are ignored. The "(missing)" default keeps
        // an absent member apart from one that is null, which matters for cases that expect null,
        // such as a harmonic that was not recognised.
        for (const auto& [pointer, value] : c.expected)
            EXPECT_EQ(note.value(Json::json_pointer(pointer), Json("(missing)")), value) << c.name << " " << pointer;
    }
}

// Null is the sign for a note that is to be left out. A string given as text is not parsed, so "1"
// counts as no string. For percussion the limit applies to the place in the beat: index 6 would be
// a seventh string.
TEST(SongsterrNote, NotesWithoutAStringOfTheTrackAreDropped)
{
    // The expected lists stay empty, since a dropped note has no members to compare.
    const NoteCase cases[] = {
        {"string 6 of six", {{"string", 6}}, Json::object(), false, 0, {}},
        {"negative string", {{"string", -1}}, Json::object(), false, 0, {}},
        {"no string", {{"fret", 3}}, Json::object(), false, 0, {}},
        {"string as text", {{"string", "1"}}, Json::object(), false, 0, {}},
        {"seventh drum note of six strings", Json::object(), Json::object(), true, 6, {}},
        {"not an object", Json::array(), Json::object(), false, 0, {}},
    };
    for (const NoteCase& c : cases)
        EXPECT_TRUE(made(c).is_null()) << c.name;
}

// Positions are divided by 5 and tones by 25, so 30 becomes 6, 60 becomes 12 and a tone of 100
// becomes 4.
TEST(SongsterrNote, BendPointsInModelUnits)
{
    // The last two points are malformed on purpose. They must still produce points, so that the
    // number of points stays the same.
    const Json bend = songsterrNative::bend(Json::parse(R"({"points": [{"position": 0, "tone": 0},
        {"position": 30, "tone": 100}, {"position": 60, "tone": 100}, 7, {"position": -9, "tone": "high"}]})"));
    ASSERT_TRUE(bend.is_object());
    // The value of the whole bend is that of its highest point, here 100 / 25 = 4.
    EXPECT_EQ(bend["value"], 4);
    // The bare 7 is no object and becomes 0, 0. Position -9 gives -1 because the division
    // truncates toward zero, where rounding would give -2, and the tone "high" counts as 0.
    const std::vector<std::pair<int, int>> points{{0, 0}, {6, 4}, {12, 4}, {0, 0}, {-1, 0}};
    // Must end the test on a mismatch, as indexing a const Json array past its end is undefined.
    ASSERT_EQ(bend["points"].size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(bend["points"][i]["$type"], "BendPoint");
        EXPECT_EQ(bend["points"][i]["position"], points[i].first) << i;
        EXPECT_EQ(bend["points"][i]["value"], points[i].second) << i;
        EXPECT_EQ(bend["points"][i]["vibrato"], false);
    }
    // The highest point starts from 0, so a bend with nothing but a negative tone has the value 0.
    EXPECT_EQ(songsterrNative::bend(Json::parse(R"({"points": [{"tone": -50}]})"))["value"], 0);
    // Without a list of at least one point there is no bend at all: the result is null and not an
    // empty effect.
    EXPECT_TRUE(songsterrNative::bend(Json::parse(R"({"points": []})")).is_null());
    EXPECT_TRUE(songsterrNative::bend(Json::parse(R"({"points": {"position": 1}})")).is_null());
}

}
