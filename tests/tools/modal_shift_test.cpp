#include "tools/modal_shift.h"

#include "common/melody_song.h"
#include "scales/scale_library.h"

#include <gtest/gtest.h>

using namespace tesk;
namespace melody = tesk::testing;
using tesk::editing::ModalMapping;
using tesk::editing::PitchScope;

namespace {

const std::vector<int> textbookMajor = {0, 2, 4, 5, 7, 9, 11};
const std::vector<int> textbookMinor = {0, 2, 3, 5, 7, 8, 10};

const scaleLibrary::Library& shippedScales()
{
    static const scaleLibrary::Library library = scaleLibrary::parseScalesText(scaleLibrary::builtInText());
    return library;
}

const std::vector<int>& libraryDegrees(const char* name)
{
    return shippedScales().at(std::size_t(scaleLibrary::indexOf(shippedScales(), QString::fromLatin1(name)))).degrees;
}

PitchScope wholeTrackScope(int lastBar)
{
    PitchScope scope;
    scope.firstBar = 0;
    scope.lastBar = lastBar;
    return scope;
}

Json& firstNote(Json& song, int bar, int beat, int track = 0)
{
    return song["tracks"][track]["measures"][bar]["voices"][0]["beats"][beat]["notes"][0];
}

int soundingPitch(const Json& song, int bar, int beat, int track = 0)
{
    const Json& t = song["tracks"][track];
    const Json& note = t["measures"][bar]["voices"][0]["beats"][beat]["notes"][0];
    const int open = t["strings"][note["string"].get<int>() - 1]["value"].get<int>();
    return open + std::max(note["value"].get<int>(), t["offset"].get<int>());
}

}

// From the major scale to each mode on the same root, every degree moves as a theory book alters it.
TEST(ModalShift, ParallelModesAlterTheDegreesTheBookSays)
{
    struct Mode {
        const char* name;
        std::vector<int> alteration; // per degree of the major scale
    };
    const Mode modes[] = {
        {"Ionian Mode", {0, 0, 0, 0, 0, 0, 0}},     {"Dorian Mode", {0, 0, -1, 0, 0, 0, -1}},
        {"Phrygian Mode", {0, -1, -1, 0, 0, -1, -1}}, {"Lydian Mode", {0, 0, 0, 1, 0, 0, 0}},
        {"Mixolydian Mode", {0, 0, 0, 0, 0, 0, -1}}, {"Aeolian Mode", {0, 0, -1, 0, 0, -1, -1}},
        {"Locrian Mode", {0, -1, -1, 0, -1, -1, -1}}};
    for (int root = 0; root < 12; ++root) {
        for (const Mode& mode : modes) {
            SCOPED_TRACE(std::to_string(root) + " " + mode.name);
            const ModalMapping mapping{root, libraryDegrees("Ionian Mode"), libraryDegrees(mode.name)};
            const int tonic = 48 + root;
            for (int octave = 0; octave < 2; ++octave) {
                for (std::size_t degree = 0; degree < 7; ++degree) {
                    const int pitch = tonic + 12 * octave + textbookMajor[degree];
                    EXPECT_EQ(editing::shiftedPitch(pitch, mapping), pitch + mode.alteration[degree]) << pitch;
                }
                // The notes between the major scale's degrees are outside it and stay.
                for (const int outside : {1, 3, 6, 8, 10})
                    EXPECT_EQ(editing::shiftedPitch(tonic + 12 * octave + outside, mapping), tonic + 12 * octave + outside);
            }
        }
    }
}

TEST(ModalShift, MajorToMinorOnC)
{
    struct Case {
        const char* name;
        int pitch;
        std::vector<int> target;
        int expected;
    };
    const std::vector<int> fiveDegrees = {0, 2, 4, 7, 9};
    const Case cases[] = {
        {"E4 becomes D#4", 64, textbookMinor, 63},
        {"A3 becomes G#3", 57, textbookMinor, 56},
        {"C4 stays", 60, textbookMinor, 60},
        {"G3 stays", 55, textbookMinor, 55},
        {"C#4 is outside the scale", 61, textbookMinor, 61},
        // Below the lowest string: the placement after the shift asks about it, as about any note no string holds.
        {"the low E becomes the E flat below it", 40, textbookMinor, 39},
        {"a sixth degree without a target degree stays", 57, fiveDegrees, 57},
        {"a seventh degree without a target degree stays", 59, fiveDegrees, 59},
        {"the fifth degree takes the target's fifth entry", 55, fiveDegrees, 57},
        {"negative pitches keep their degree", -8, textbookMinor, -9},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(editing::shiftedPitch(test.pitch, ModalMapping{0, textbookMajor, test.target}), test.expected);
    }
}

TEST(ModalShift, NotesAreReadAndWrittenAsTheySound)
{
    struct Case {
        const char* name;
        int capo;
        int transposition;
        int string;
        int fret;
        int expectedFret;
    };
    const Case cases[] = {
        // Stored D4 read as E4 with a transposition of 2: 64 maps to 63, stored as C#4.
        {"transposition", 0, 2, 2, 3, 2},
        // Capo 2: fret 5 of string 2 sounds E4 (not F#4), maps to D#4 at fret 4.
        {"capo above the fret", 2, 0, 2, 5, 4},
        // Capo 5, fret 0 of string 1 sounds A4: it maps to G#4, fret 4 counted from the nut.
        {"open string under the capo", 5, 0, 1, 0, 4},
        // Capo 5: fret 0 of string 4 sounds G3, which stays, so it keeps its written fret.
        {"a kept pitch keeps its fret below the capo", 5, 0, 4, 0, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Json song = melody::melodySong({melody::melodyTrack({{{60, 1}}}, test.capo)});
        firstNote(song, 0, 0) = melody::melodyNote(test.string, test.fret);
        const std::vector<int> touched =
            editing::shiftScope(song, wholeTrackScope(0), {test.transposition}, 0, textbookMajor, textbookMinor);
        EXPECT_EQ(touched, std::vector<int>{0});
        EXPECT_EQ(firstNote(song, 0, 0)["value"].get<int>(), test.expectedFret);
    }
}

TEST(ModalShift, GraceAndTrillMoveOnTheNotesStringDeadNotesStay)
{
    Json song = melody::melodySong({melody::melodyTrack({{{64, 2}, {64, 2}}})});
    Json& note = firstNote(song, 0, 0);
    note = melody::melodyNote(2, 5);
    // On string 2: A4 moves to G#4, F#4 lies outside the scale.
    note["effect"] = {{"grace", {{"fret", 10}, {"isDead", false}}}, {"trill", {{"fret", 7}}}};
    firstNote(song, 0, 1) = melody::melodyNote(2, 5, 3);
    editing::shiftScope(song, wholeTrackScope(0), {}, 0, textbookMajor, textbookMinor);
    EXPECT_EQ(firstNote(song, 0, 0)["value"].get<int>(), 4);
    EXPECT_EQ(firstNote(song, 0, 0)["effect"]["grace"]["fret"].get<int>(), 9);
    EXPECT_EQ(firstNote(song, 0, 0)["effect"]["trill"]["fret"].get<int>(), 7);
    EXPECT_EQ(firstNote(song, 0, 1)["value"].get<int>(), 5);
}

TEST(ModalShift, TieAcrossTheScopesEndMovesWhole)
{
    // A4 tied over the bar line: the scope ends with the first bar, the tie keeps one pitch.
    Json song = melody::melodySong({melody::melodyTrack({{{60, 2}, {69, 2}}, {{69, 2, false, 2}, {69, 2}}})});
    editing::shiftScope(song, wholeTrackScope(0), {}, 0, textbookMajor, textbookMinor);
    EXPECT_EQ(soundingPitch(song, 0, 1), 68);
    EXPECT_EQ(soundingPitch(song, 1, 0), 68);
    EXPECT_EQ(soundingPitch(song, 1, 1), 69);
}

TEST(ModalShift, CountsNotesOfTheScaleInTheScope)
{
    // Seven notes of C major and three outside, a dead note and a percussion track that do not count.
    Json song = melody::melodySong(
        {melody::melodyTrack({{{60, 8}, {62, 8}, {64, 8}, {65, 8}, {67, 8}, {69, 8}, {71, 8}, {61, 8}},
                               {{63, 4}, {66, 4}, {61, 4, false, 3}}}),
         melody::melodyTrack({{{61, 1}}}, 0, true)});
    PitchScope all = wholeTrackScope(1);
    all.allTracks = true;
    const std::vector<int> major = textbookMajor;
    struct Case {
        const char* name;
        PitchScope scope;
        std::vector<int> transpositions;
        int root;
        const std::vector<int>* scale;
        long long matching;
        long long total;
    };
    PitchScope empty = wholeTrackScope(-1);
    PitchScope firstBar = wholeTrackScope(0);
    const Case cases[] = {
        {"seven of ten", all, {}, 0, &major, 7, 10},
        {"first bar", firstBar, {}, 0, &major, 7, 8},
        {"another root", all, {}, 5, &major, 6, 10},
        {"a transposition of a semitone", all, {1}, 1, &major, 7, 10},
        {"an empty scope", empty, {}, 0, &major, 0, 0},
        {"no scale", all, {}, 0, nullptr, 0, 10},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const editing::MatchCount count =
            editing::countMatchingNotes(song, test.scope, test.transpositions, test.root, test.scale);
        EXPECT_EQ(count.matching, test.matching);
        EXPECT_EQ(count.total, test.total);
    }
}
