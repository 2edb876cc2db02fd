/*
 * Checks how the notes of a song are weighed by pitch class and how scales are ranked from those
 * weights. Melodies are turned into Json songs, gatherNoteWeights sums duration, ending and
 * low-register weights over a PitchScope, and rateScales turns them into a list with the best
 * candidate first; detect joins these two steps. Some tests look at the ranking, others stop at
 * the weights to test length, capo, skipped notes and scope. Pitch classes count from C = 0, so
 * pitch 48 falls in class 0.
 */
#include "tools/scale_detection.h"

#include "common/melody_song.h"
#include "scales/scale_library.h"

#include <gtest/gtest.h>

#include <set>

using namespace tesk;
namespace melody = tesk::testing;
using tesk::editing::PitchScope;
using tesk::testing::Melody;
using tesk::testing::MelodyNote;

namespace {

// Interval patterns of a textbook, semitones above the tonic.
struct TextbookScale {
    // For the church modes the name must equal what follows the root in a candidate's name. For
    // the other scales it merely labels a failure.
    const char* name;
    std::vector<int> degrees;
};

// The order matters to callers: two tests take element 0 as the major scale.
const std::vector<TextbookScale>& churchModes()
{
    static const std::vector<TextbookScale> modes = {
        {"Ionian Mode", {0, 2, 4, 5, 7, 9, 11}},  {"Dorian Mode", {0, 2, 3, 5, 7, 9, 10}},
        {"Phrygian Mode", {0, 1, 3, 5, 7, 8, 10}}, {"Lydian Mode", {0, 2, 4, 6, 7, 9, 11}},
        {"Mixolydian Mode", {0, 2, 4, 5, 7, 9, 10}}, {"Aeolian Mode", {0, 2, 3, 5, 7, 8, 10}},
        {"Locrian Mode", {0, 1, 3, 5, 6, 8, 10}}};
    return modes;
}

// The tonic long and lowest first, the other degrees upwards as quarters, the tonic last as a half note.
Melody tonicMelody(int tonic, const std::vector<int>& degrees)
{
    // Starts with the tonic as a whole note. Modes that share their notes, such as C Ionian and D
    // Dorian, can be told apart only by such emphasis on one note.
    Melody bars{{{tonic, 1}}};
    std::vector<MelodyNote> rest;
    // Starts at 1 because degree 0, the tonic, already fills the first bar.
    for (std::size_t k = 1; k < degrees.size(); ++k)
        rest.push_back({tonic + degrees[k], 4});
    // Packs the quarters four to a bar. Seven degrees leave six quarters, which become one bar of
    // four and one of two.
    while (!rest.empty()) {
        std::vector<MelodyNote> bar;
        while (!rest.empty() && bar.size() < 4) {
            bar.push_back(rest.front());
            rest.erase(rest.begin());
        }
        bars.push_back(bar);
    }
    // The closing half note fits in a bar with at most two quarters; otherwise it gets a bar of
    // its own. The pentatonic leaves exactly four quarters, so its final tonic starts a new bar.
    if (bars.back().size() <= 2)
        bars.back().push_back({tonic, 2});
    else
        bars.push_back({{tonic, 2}});
    return bars;
}

// Bars count from 0 and lastBar is included, so callers pass the melody's size minus one. With
// allTracks set, the track index does not narrow the result.
PitchScope wholeSong(int lastBar, bool allTracks = true, int track = 0)
{
    PitchScope scope;
    scope.kind = PitchScope::Kind::WholeTrack;
    scope.allTracks = allTracks;
    scope.track = track;
    scope.firstBar = 0;
    scope.lastBar = lastBar;
    return scope;
}

// Runs the whole path from song to ranked candidates. The built-in library is parsed once and
// reused, which matters because one test calls this 84 times.
std::vector<editing::ScaleCandidate> detect(const Json& song, bool diatonicOnly, const PitchScope& scope,
                                            const std::vector<int>& transpositions = {})
{
    static const scaleLibrary::Library library = scaleLibrary::parseScalesText(scaleLibrary::builtInText());
    return editing::rateScales(editing::gatherNoteWeights(song, scope, transpositions), library, diatonicOnly);
}

// Looks up a candidate's scale by its index. This works because the library here is parsed from
// the same built-in text as the one in detect. A set is returned so that the order of degrees
// plays no part.
std::set<int> degreeSet(int scaleIndex)
{
    static const scaleLibrary::Library library = scaleLibrary::parseScalesText(scaleLibrary::builtInText());
    const auto& degrees = library.at(std::size_t(scaleIndex)).degrees;
    return {degrees.begin(), degrees.end()};
}

}

TEST(ScaleDetection, EveryChurchModeOnEveryRootComesFirstAtFullShare)
{
    for (int root = 0; root < 12; ++root) {
        for (const TextbookScale& mode : churchModes()) {
            SCOPED_TRACE(std::to_string(root) + " " + mode.name);
            // Pitch 48 is a C, so adding the root from 0 to 11 gives a tonic whose pitch class
            // equals that root.
            const Melody melody = tonicMelody(48 + root, mode.degrees);
            const Json song = melody::melodySong({melody::melodyTrack(melody)});
            const auto candidates = detect(song, true, wholeSong(int(melody.size()) - 1));
            // Seven modes on twelve roots give 84 candidates; the poorly fitting ones are listed
            // too.
            ASSERT_EQ(candidates.size(), 84u);
            EXPECT_EQ(candidates[0].root, root);
            // Drops the root from the name, since its spelling varies with the key; the line above
            // already checks the root by number.
            EXPECT_EQ(candidates[0].name.section(u' ', 1), QString::fromLatin1(mode.name));
            EXPECT_EQ(editing::percentText(candidates[0].inScale), QStringLiteral("100%"));
        }
    }
}

TEST(ScaleDetection, OtherScalesComeFirstWhenAllScalesTakePart)
{
    const TextbookScale scales[] = {{"harmonic minor", {0, 2, 3, 5, 7, 8, 11}},
                                    {"melodic minor", {0, 2, 3, 5, 7, 9, 11}},
                                    {"whole tone", {0, 2, 4, 6, 8, 10}},
                                    {"minor pentatonic", {0, 3, 5, 7, 10}},
                                    {"minor blues", {0, 3, 5, 6, 7, 10}}};
    for (const int root : {0, 4, 9}) {
        for (const TextbookScale& scale : scales) {
            SCOPED_TRACE(std::to_string(root) + " " + scale.name);
            const Melody melody = tonicMelody(48 + root, scale.degrees);
            const Json song = melody::melodySong({melody::melodyTrack(melody)});
            const auto candidates = detect(song, false, wholeSong(int(melody.size()) - 1));
            ASSERT_FALSE(candidates.empty());
            EXPECT_EQ(candidates[0].root, root);
            // Compares degrees instead of names, so the test does not depend on what the library
            // calls a scale. The root check matters most for the whole-tone scale, which has the
            // same notes on six different roots.
            EXPECT_EQ(degreeSet(candidates[0].scaleIndex), std::set<int>(scale.degrees.begin(), scale.degrees.end()));
            EXPECT_EQ(editing::percentText(candidates[0].inScale), QStringLiteral("100%"));
        }
    }
}

TEST(ScaleDetection, CapoTrackIsReadAsItSounds)
{
    // G major sounding on a track with a capo at the second fret: frets are written from the nut.
    const Melody melody = tonicMelody(43 + 12, churchModes()[0].degrees);
    const Json song = melody::melodySong({melody::melodyTrack(melody, 2)});
    const auto candidates = detect(song, true, wholeSong(int(melody.size()) - 1));
    ASSERT_FALSE(candidates.empty());
    // The tonic is 55, and 55 modulo 12 is 7, which is G. Reading the frets as if counted from the
    // capo would move the whole key.
    EXPECT_EQ(candidates[0].name, QStringLiteral("G Ionian Mode"));
    EXPECT_EQ(candidates[0].notes, QStringLiteral("G, A, B, C, D, E, F#"));

    // A fret below the capo sounds at the capo: open strings under capo 2 are F#, B, E, A, C# and F# here.
    Json open = melody::melodySong({melody::melodyTrack({{{42, 1}}}, 2)});
    // Replaces the generated note with fret 0 on string 6, a fret that lies under the capo.
    open["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"][0] = melody::melodyNote(6, 0);
    const editing::NoteWeights weights = editing::gatherNoteWeights(open, wholeSong(0), {});
    // The string sounds 40 + 2 = 42, which is class 6 (F#), and not its open E. A whole note
    // weighs 4.0 because weights are counted in quarters.
    EXPECT_EQ(weights.duration[6], 4.0);
    EXPECT_EQ(weights.total(), 4.0);
}

TEST(ScaleDetection, WeightsFollowLengthEndingAndRegister)
{
    // A dotted eighth, a 64th (raised to the least weight) and a whole note; the last two beats are the ending.
    const Json song = melody::melodySong(
        {melody::melodyTrack({{{48, 8, true}, {50, 64}, {67, 1}}})});
    const editing::NoteWeights weights = editing::gatherNoteWeights(song, wholeSong(0), {});
    // In quarters, the dotted eighth is 0.5 * 1.5 = 0.75. The 64th would be 4 / 64 = 0.0625 and is
    // lifted to 0.125.
    EXPECT_DOUBLE_EQ(weights.duration[0], 0.75);
    EXPECT_DOUBLE_EQ(weights.duration[2], 0.125);
    EXPECT_DOUBLE_EQ(weights.duration[7], 4.0);
    // The first of the three beats is not part of the ending, so its class stays at zero there.
    EXPECT_DOUBLE_EQ(weights.ending[0], 0.0);
    EXPECT_DOUBLE_EQ(weights.ending[2], 0.125);
    EXPECT_DOUBLE_EQ(weights.ending[7], 4.0);
    // 67 lies 19 semitones above the lowest note: no low-register weight; 50 lies 2 above: 16/18 of its weight.
    EXPECT_DOUBLE_EQ(weights.low[0], 0.75);
    // The low weight shrinks with the distance from the lowest note, here by (18 - 2) / 18. The
    // note at distance 0 keeps its full weight.
    EXPECT_DOUBLE_EQ(weights.low[2], 0.125 * 16 / 18);
    EXPECT_DOUBLE_EQ(weights.low[7], 0.0);
    EXPECT_DOUBLE_EQ(weights.lowTotal, 0.75 + 0.125 * 16 / 18);
}

TEST(ScaleDetection, TiesDeadNotesAndPercussionAddNothing)
{
    const Json plain = melody::melodySong({melody::melodyTrack({{{48, 2}, {55, 2}}})});
    // The first track adds a tie (type 2) on 61 and a dead note (type 3) on 63, and the second is
    // a percussion track. Their pitches differ from those of the plain song, so counting one of
    // them would show up as a new class.
    const Json extra = melody::melodySong(
        {melody::melodyTrack({{{48, 2}, {55, 2}, {61, 4, false, 2}, {63, 4, false, 3}}}),
         melody::melodyTrack({{{49, 1}, {54, 1}}}, 0, true)});
    const auto a = editing::gatherNoteWeights(plain, wholeSong(0), {});
    const auto b = editing::gatherNoteWeights(extra, wholeSong(0), {});
    EXPECT_EQ(a.duration, b.duration);
    EXPECT_EQ(a.low, b.low);

    const Json drums = melody::melodySong({melody::melodyTrack({{{49, 1}}}, 0, true)});
    // With percussion alone there is no weight to rate, and the answer is an empty list, not
    // scales with a score of zero.
    EXPECT_TRUE(detect(drums, true, wholeSong(0)).empty());
    // Ghost notes count.
    const Json ghost = melody::melodySong({melody::melodyTrack({{{48, 1}}})});
    Json withGhost = ghost;
    withGhost["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"][0]["isGhost"] = true;
    EXPECT_EQ(editing::gatherNoteWeights(withGhost, wholeSong(0), {}).total(), 4.0);
}

TEST(ScaleDetection, ScopeChoosesTracksBarsVoicesAndTicks)
{
    // Track 0: C in bar 1, D in bar 2; voice 2 of bar 1 holds E. Track 1: F in bar 1.
    Json first = melody::melodyTrack({{{48, 1}}, {{50, 1}}});
    first["measures"][0]["voices"][1]["beats"][0]["notes"] = Json::array({melody::placedMelodyNote(52, 0)});
    const Json song = melody::melodySong({first, melody::melodyTrack({{{53, 1}}})});
    // Reduces the weights to the set of classes that sound at all, so the cases below can be
    // compared without regard to length.
    const auto classes = [&](const PitchScope& scope, const std::vector<int>& transpositions = {}) {
        std::set<int> found;
        const auto weights = editing::gatherNoteWeights(song, scope, transpositions);
        for (int c = 0; c < 12; ++c)
            if (weights.duration[std::size_t(c)] > 0)
                found.insert(c);
        return found;
    };
    // The base selection covers bar 1 of track 0, the single tick 960 and the second voice, which
    // leaves just the E. Both tick limits are inclusive, and the first beat starts at 960.
    PitchScope selection = wholeSong(0, false, 0);
    selection.kind = PitchScope::Kind::Selection;
    selection.firstTick = 960;
    selection.lastTick = 960;
    selection.voice = 1;
    // Across all tracks the voice limit no longer applies, so C and E of track 0 join the F of
    // track 1.
    PitchScope selectionAll = selection;
    selectionAll.allTracks = true;
    // Copied from the single-track selection, so the F stays out while both voices of bar 1 count.
    PitchScope wholeBars = selection;
    wholeBars.wholeBars = true;
    // Starts one tick after the beat at 960. That beat is left out although its whole note is
    // still sounding then.
    PitchScope late = selection;
    late.firstTick = 961;
    late.lastTick = 5000;
    // A bar range of -1 stands for no selection and must yield no notes, not fall back to the
    // whole track.
    PitchScope noSelection = selection;
    noSelection.firstBar = -1;
    noSelection.lastBar = -1;
    struct Case {
        const char* name;
        PitchScope scope;
        std::vector<int> transpositions;
        std::set<int> classes;
    };
    // In the transposition row the 3 is added to each pitch class: C, D and E (0, 2, 4) become 3,
    // 5 and 7.
    const Case cases[] = {
        {"cursor track, both bars, both voices", wholeSong(1, false, 0), {}, {0, 2, 4}},
        {"other track only", wholeSong(1, false, 1), {}, {5}},
        {"all tracks", wholeSong(1), {}, {0, 2, 4, 5}},
        {"second bar", [] { auto s = wholeSong(1, false, 0); s.firstBar = 1; return s; }(), {}, {2}},
        {"selection keeps its voice", selection, {}, {4}},
        {"selection on all tracks takes both voices", selectionAll, {}, {0, 4, 5}},
        {"whole-bar selection takes both voices", wholeBars, {}, {0, 4}},
        {"a beat before the first tick is left out", late, {}, {}},
        {"no selection walks nothing", noSelection, {}, {}},
        {"transposition moves the pitch classes", wholeSong(1, false, 0), {3}, {3, 5, 7}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(classes(test.scope, test.transpositions), test.classes);
    }
}

TEST(ScaleDetection, CandidateTextsAndOrder)
{
    // A B C E F: of the modes on A only the Aeolian holds them all.
    const Json song =
        melody::melodySong({melody::melodyTrack({{{57, 1}}, {{59, 4}, {60, 4}, {64, 4}, {65, 4}}, {{57, 2}}})});
    // C rules out the modes on A with a major third, B rules out Phrygian and Locrian, and F rules
    // out Dorian. Modes on other roots, such as C Ionian, also hold the five notes, so the long A
    // at the start and the A at the end must decide.
    const auto candidates = detect(song, true, wholeSong(2));
    ASSERT_EQ(candidates.size(), 84u);
    // Scores may be equal but must not rise along the list.
    for (std::size_t i = 1; i < candidates.size(); ++i)
        EXPECT_GE(candidates[i - 1].score, candidates[i].score);
    EXPECT_EQ(candidates[0].name, QStringLiteral("A Aeolian Mode"));
    // The text lists the notes of the scale and not those played: D and G do not occur in the
    // melody.
    EXPECT_EQ(candidates[0].notes, QStringLiteral("A, B, C, D, E, F, G"));
    // 12.5 percent must round up to 13; rounding halves to the even number would give 12.
    EXPECT_EQ(editing::percentText(0.125), QStringLiteral("13%"));
    EXPECT_EQ(editing::percentText(0.124), QStringLiteral("12%"));
    EXPECT_EQ(editing::percentText(1.0), QStringLiteral("100%"));
}

TEST(ScaleDetection, FrameTextsAndSpelledNames)
{
    struct Case {
        int transposition;
        const char* text;
    };
    // A positive transposition means the written pitch lies above the sounding one, hence "lower"
    // for 2 and "higher" for -1. The last case also checks the singular "semitone".
    for (const Case& c : {Case{0, "Sounding pitch"}, Case{2, "Written pitch: sounds 2 semitones lower"},
                          Case{-1, "Written pitch: sounds 1 semitone higher"}})
        EXPECT_EQ(editing::pitchFrameText(c.transposition), QString::fromLatin1(c.text)) << c.transposition;

    // Bb major is offered under its own name and spelled with its flats, one letter per degree.
    const Melody bFlat = tonicMelody(46, churchModes()[0].degrees);
    const auto candidates = detect(melody::melodySong({melody::melodyTrack(bFlat)}), true, wholeSong(int(bFlat.size()) - 1));
    ASSERT_FALSE(candidates.empty());
    // The tonic 46 is class 10, which could also be written A#. The name must use the flat to
    // match the spelled notes, where Bb and Eb keep each letter to one use.
    EXPECT_EQ(candidates[0].name, QStringLiteral("Bb Ionian Mode"));
    EXPECT_EQ(candidates[0].notes, QStringLiteral("Bb, C, D, Eb, F, G, A"));
}
