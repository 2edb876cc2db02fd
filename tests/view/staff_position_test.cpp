// Staff positions of pitched and drum notes: octave signs, capo, the letters a file writes and the page's
// transposition.
#include "view/staff_position.h"

#include "formats/gp/gp5_save.h"
#include "formats/gp/read_score.h"
#include "formats/gp/save_test_scores.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <stdexcept>

namespace tesk::engraving {
namespace {

// Letters count scale steps from C, not semitones, so an accidental never changes the number.
constexpr int C = 0, D = 1, E = 2, F = 3, G = 4, A = 5, B = 6;

// Octaves start at C, with middle C as octave 4: step(4, C) is 28 and step(4, E) is 30. Adding 7
// to a step raises it one octave with the same letter.
int step(int octave, int letter) { return 7 * octave + letter; }

// Open strings as MIDI pitches, string 1 first: 64 is E4 and 40 is E2. The written transposition
// keeps its default, for which the tests expect notes an octave above the sound, hence the + 7 in
// many expected steps.
Track guitar()
{
    Track track;
    track.stringCount = 6;
    track.tuning = {64, 59, 55, 50, 45, 40};
    return track;
}

// The string counts from 1, so string 1 is tuning[0]. Type 1 is an ordinary note here; the tests
// set 3 where they want a dead one.
Note note(int string, int fret)
{
    Note n;
    n.string = string;
    n.fret = fret;
    n.type = 1;
    return n;
}

TEST(StaffPosition, PitchedNotesAreWrittenAnOctaveAboveTheirSound)
{
    struct Case {
        const char* name;
        int capo;
        int string;
        int fret;
        int octave;
        int transposition;
        int type;
        StaffPosition expected;
    };
    // The fret counts from the nut and the capo only sets a minimum: with capo 2, open string 1
    // sounds 64 + 2 = 66, F sharp, but fret 5 sounds 69, A4, not 71. An octave sign moves the
    // written note against the sound: E2 is normally written at step(2, E) + 7, and 8va takes that
    // octave off again. A value outside 1 to 4 changes nothing. Fret 24 with 50 added gives 138,
    // beyond MIDI's range, and is still spelled as F sharp 10.
    const Case cases[] = {
        {"open high E", 0, 1, 0, 0, 0, 1, {step(4, E) + 7, 0, false, 0}},
        {"fret below the capo sounds at the capo", 2, 1, 0, 0, 0, 1, {step(4, F) + 7, 1, false, 0}},
        {"fret above the capo", 2, 1, 5, 0, 0, 1, {step(4, A) + 7, 0, false, 0}},
        {"8va sign", 0, 6, 0, 1, 0, 1, {step(2, E), 0, false, 0}},
        {"15ma sign", 0, 6, 0, 2, 0, 1, {step(2, E) - 7, 0, false, 0}},
        {"8vb sign", 0, 6, 0, 3, 0, 1, {step(2, E) + 14, 0, false, 0}},
        {"15mb sign", 0, 6, 0, 4, 0, 1, {step(2, E) + 21, 0, false, 0}},
        {"unknown octave value", 0, 6, 0, 9, 0, 1, {step(2, E) + 7, 0, false, 0}},
        {"dead note", 0, 2, 1, 0, 0, 3, {step(4, C) + 7, 0, true, 0}},
        {"transposed past 127 is still spelled", 0, 1, 24, 0, 50, 1, {step(10, F) + 7, 1, false, 0}},
        {"transposition down", 0, 1, 0, 0, -12, 1, {step(3, E) + 7, 0, false, 0}},
    };
    for (const Case& c : cases) {
        Track track = guitar();
        track.offset = c.capo;
        Note n = note(c.string, c.fret);
        n.octave = c.octave;
        n.type = c.type;
        EXPECT_EQ(noteStaffPosition(track, n, 0, c.transposition), c.expected) << c.name;
    }
}

// The same sound, 59 + 2 = 61, is C sharp without the flag and D flat with it, so the step moves
// by one while the pitch stays. The last check gives a key of one flat, which spells 58 as B flat
// rather than A sharp.
TEST(StaffPosition, SwappedAccidentalsAndTheKeyReachTheSpelling)
{
    Track track = guitar();
    Note n = note(2, 2);  // C#4
    EXPECT_EQ(noteStaffPosition(track, n, 0, 0).step, step(4, C) + 7);
    n.swapAccidentals = true;
    const StaffPosition swapped = noteStaffPosition(track, n, 0, 0);
    EXPECT_EQ(swapped.step, step(4, D) + 7);
    EXPECT_EQ(swapped.alteration, -1);
    EXPECT_EQ(noteStaffPosition(track, note(3, 3), -1, 0).alteration, -1);  // Bb3 in F
}

TEST(StaffPosition, TheLetterAndAccidentalAFileWritesHoldWhileTheNoteSoundsThem)
{
    // Guitar notation is written an octave above its sound (+7 steps). The files' letters are given as they
    // sound: F double sharp 3 is the open G string, written on F4 (the first space) with a double sharp.
    struct Case {
        const char* name;
        int string;
        int fret;
        WrittenPitch written;  // as the file gives it
        int key;
        bool swap;
        int transposition;
        StaffPosition expected;
    };
    // The file's letter holds only while letter plus alteration equals the sounding pitch: F3 is
    // 53, and 53 + 2 = 55 matches the open G string. Fret 1 sounds 56, so the letter is dropped
    // and the key decides. A shift by whole octaves keeps the letter, a shift by 2 does not. The
    // octave belongs to the letter, not the sound: 71 is B4, but as C flat it counts as C5. With
    // the swap flag set, the written letter gives way to the other spelling.
    const Case cases[] = {
        {"F double sharp sounds G, written on F", 3, 0, {step(3, F), 2}, 0, false, 0, {step(4, F), 2, false, 0}},
        {"B double flat sounds A, written on B", 3, 2, {step(3, B), -2}, 0, false, 0, {step(4, B), -2, false, 0}},
        {"C double flat sounds B flat", 3, 3, {step(4, C), -2}, -2, false, 0, {step(5, C), -2, false, 0}},
        {"E sharp sounds F, written on E", 1, 1, {step(4, E), 1}, 0, false, 0, {step(5, E), 1, false, 0}},
        {"C flat sounds B, written on the C above", 1, 7, {step(5, C), -1}, 0, false, 0, {step(6, C), -1, false, 0}},
        {"D flat where D major spells C sharp", 2, 2, {step(4, D), -1}, 2, false, 0, {step(5, D), -1, false, 0}},
        {"a plain letter in C-sharp major, not B sharp", 2, 1, {step(4, C), 0}, 7, false, 0, {step(5, C), 0, false, 0}},
        {"shown an octave lower, still F double sharp", 3, 0, {step(3, F), 2}, 0, false, -12, {step(3, F), 2, false, 0}},
        {"shown a whole step up, the key spells A", 3, 0, {step(3, F), 2}, 0, false, 2, {step(4, A), 0, false, 0}},
        {"a fret moved off the written pitch, the key spells G sharp", 3, 1, {step(3, F), 2}, 0, false, 0,
         {step(4, G), 1, false, 0}},
        {"swapped, F double sharp becomes G", 3, 0, {step(3, F), 2}, 0, true, 0, {step(4, G), 0, false, 0}},
        {"swapped, B double flat becomes A", 3, 2, {step(3, B), -2}, 0, true, 0, {step(4, A), 0, false, 0}},
        {"swapped, D flat becomes C sharp", 2, 2, {step(4, D), -1}, 2, true, 0, {step(5, C), 1, false, 0}},
    };
    const Track track = guitar();
    for (const Case& c : cases) {
        Note n = note(c.string, c.fret);
        n.writtenPitch = c.written;
        n.swapAccidentals = c.swap;
        EXPECT_EQ(noteStaffPosition(track, n, c.key, c.transposition), c.expected) << c.name;
    }
}

TEST(StaffPosition, ShortBanjoStringIgnoresACapoBelowTheFifthFret)
{
    Track banjo;
    banjo.stringCount = 5;
    banjo.isBanjoTrack = true;
    // The fifth string is the highest, G4, though it comes last, so string order is not pitch
    // order here.
    banjo.tuning = {62, 59, 55, 50, 67};
    struct Case {
        int capo;
        int string;
        int expectedPitchStep;
    };
    // Open fifth string G4; with capo 5 it sounds C5. Open first string D4; with capo 3 it sounds F4.
    const Case cases[] = {{3, 5, step(4, G)}, {5, 5, step(5, C)}, {3, 1, step(4, F)}};
    for (const Case& c : cases) {
        banjo.offset = c.capo;
        EXPECT_EQ(noteStaffPosition(banjo, note(c.string, 0), 0, 0).step, c.expectedPitchStep + 7)
            << "capo " << c.capo << " string " << c.string;
    }
}

// Strings 0 and 7 lie just outside the six on either side. The error must be thrown, not replaced
// by a neighbouring string's pitch.
TEST(StaffPosition, StringOutsideTheTuningIsAnOutOfRangeError)
{
    const Track track = guitar();
    EXPECT_THROW(noteStaffPosition(track, note(0, 0), 0, 0), std::out_of_range);
    EXPECT_THROW(noteStaffPosition(track, note(7, 0), 0, 0), std::out_of_range);
}

TEST(StaffPosition, DrumKeysHaveFixedStepsAndHeads)
{
    struct Case {
        int key;
        int step;
        int head;
    };
    // The steps use the same scale as step(), so 35 is step(5, C). Even -1, which is no MIDI key,
    // gets a place instead of an error: 35 with head 66, the same as key 38.
    const Case cases[] = {
        {31, 35, 94}, {33, 35, 94}, {34, 35, 66}, {35, 31, 66}, {36, 31, 66}, {37, 35, 94}, {38, 35, 66},
        {40, 35, 66}, {41, 32, 66}, {42, 39, 94}, {43, 33, 66}, {44, 31, 94}, {45, 34, 66}, {46, 39, 97},
        {47, 36, 66}, {48, 37, 66}, {49, 39, 85}, {50, 38, 66}, {51, 39, 86}, {52, 39, 96}, {53, 39, 86},
        {54, 36, 94}, {55, 35, 66}, {56, 37, 66}, {57, 39, 85}, {58, 35, 66}, {59, 39, 86}, {60, 30, 66},
        {61, 29, 66}, {62, 33, 94}, {63, 34, 94}, {64, 32, 94}, {65, 30, 94}, {66, 29, 94}, {67, 35, 66},
        {70, 35, 66}, {-1, 35, 66},
    };
    Track drums = guitar();
    drums.isPercussionTrack = true;
    for (const Case& c : cases) {
        // The fret carries the drum key. The track still has guitar tuning, and the call passes a
        // key of 5 sharps, so the expected values also show that neither the string's pitch nor
        // the key signature plays a part.
        Note n = note(1, c.key);
        n.type = 3;  // a drum hit is never a dead note
        EXPECT_EQ(noteStaffPosition(drums, n, 5, 0), (StaffPosition{c.step, 0, false, c.head})) << "key " << c.key;
    }
}

TEST(StaffPosition, TransposedTracksAreSpelledWithThePageTransposition)
{
    struct Case {
        const char* name;
        int tuningOffset;   // every string moved by this many semitones
        int transposition;  // what the page shows the track transposed by
        int string;
        int fret;
        int key;
        StaffPosition expected;
    };
    // The page's transposition is added to the sound before spelling. A first string lowered to 63
    // and shown 1 higher is 64, a plain E; shown as it sounds, 63 is D sharp in C major but E flat
    // with three flats. A lowered second string at fret 1 sounds 58, and 2 more make it C4.
    const Case cases[] = {
        {"half step down read as standard: open E", -1, 1, 1, 0, 0, {step(4, E) + 7, 0, false, 0}},
        {"half step down read as sounding: D sharp", -1, 0, 1, 0, 0, {step(4, D) + 7, 1, false, 0}},
        {"half step down read as sounding in a flat key: E flat", -1, 0, 1, 0, -3, {step(4, E) + 7, -1, false, 0}},
        {"whole step down read as standard: C on the B string", -2, 2, 2, 1, 0, {step(4, C) + 7, 0, false, 0}},
        {"a fixed transposition down a fourth", 0, -5, 1, 0, 0, {step(3, B) + 7, 0, false, 0}},
        {"a fixed transposition up a tritone in G", 0, 6, 3, 0, 1, {step(4, C) + 7, 1, false, 0}},
    };
    for (const Case& c : cases) {
        Track track = guitar();
        for (int& open : track.tuning)
            open += c.tuningOffset;
        EXPECT_EQ(noteStaffPosition(track, note(c.string, c.fret), c.key, c.transposition), c.expected) << c.name;
    }
    Track drums = guitar();
    drums.isPercussionTrack = true;
    // Compares a shift of 5 with none, so the check does not depend on where key 38 stands.
    EXPECT_EQ(noteStaffPosition(drums, note(1, 38), 0, 5), noteStaffPosition(drums, note(1, 38), 0, 0))
        << "drum places never move";
}

// A track is written at its own distance from its sound: a guitar an octave above it, a piano, a voice or a violin
// at it, an instrument in another key in that key. Expected places worked out as a player reads the part.
TEST(StaffPosition, EachTrackIsWrittenAtItsOwnWrittenTransposition)
{
    struct Case {
        const char* name;
        int writtenTranspose;  // semitones the written notes stand above the sound
        int string;
        int fret;              // on 64 59 55 50 45 40
        int key;               // as the bar sounds
        int transposition;     // what the page adds (a lowered tuning, a fixed choice)
        int octave;            // the beat's octave sign
        StaffPosition expected;
    };
    // Here the distance from the sound is given outright, so the expected steps carry no extra 7.
    // The clarinet's 64 + 6 = 70 plus 2 is 72, C5. Letters move along with the key instead of
    // being chosen by sound alone: in B-flat major, D flat goes down a whole tone to C flat, not
    // B, and down a major third to B double flat, not A. The last case adds both shifts: 60 + 2 +
    // 1 = 63, D sharp.
    const Case cases[] = {
        {"a guitar's open E4, on the top space", 12, 1, 0, 0, 0, 0, {step(5, E), 0, false, 0}},
        {"a piano's E4, on the bottom line", 0, 1, 0, 0, 0, 0, {step(4, E), 0, false, 0}},
        {"a violin's E5, on the top space", 0, 1, 12, 0, 0, 0, {step(5, E), 0, false, 0}},
        {"a piano's E5 under an 8va sign, on the bottom line", 0, 1, 12, 0, 0, 1, {step(4, E), 0, false, 0}},
        {"a voice's F#4, in the first space with a sharp", 0, 2, 7, 0, 0, 0, {step(4, F), 1, false, 0}},
        {"a B-flat clarinet's concert B-flat4 is its C5", 2, 1, 6, -2, 0, 0, {step(5, C), 0, false, 0}},
        {"a B-flat clarinet's concert E-flat4 is its F4", 2, 2, 4, -2, 0, 0, {step(4, F), 0, false, 0}},
        {"an E-flat alto sax's concert E-flat4 is its C5", 9, 2, 4, -3, 0, 0, {step(5, C), 0, false, 0}},
        {"an E-flat alto sax's concert G4 is its E5", 9, 1, 3, -3, 0, 0, {step(5, E), 0, false, 0}},
        {"a D trumpet's concert C4 in B-flat major is its B-flat3", -2, 2, 1, -2, 0, 0, {step(3, B), -1, false, 0}},
        {"a D trumpet's concert D-flat4 in B-flat major is its C-flat4", -2, 2, 2, -2, 0, 0,
         {step(4, C), -1, false, 0}},
        {"an E instrument's concert D-flat4 in B-flat major is its B double flat3", -4, 2, 2, -2, 0, 0,
         {step(3, B), -2, false, 0}},
        {"a B instrument's concert C4 in B-flat major is its C-sharp3", -11, 2, 1, -2, 0, 0,
         {step(3, C), 1, false, 0}},
        {"a B-flat tenor sax's concert B-flat3 is its C5", 14, 3, 3, -2, 0, 0, {step(5, C), 0, false, 0}},
        {"a clarinet shown a semitone higher still, D-sharp4 in D major", 2, 2, 1, 0, 1, 0, {step(4, D), 1, false, 0}},
    };
    for (const Case& c : cases) {
        Track track = guitar();
        track.writtenTranspose = c.writtenTranspose;
        Note n = note(c.string, c.fret);
        n.octave = c.octave;
        EXPECT_EQ(noteStaffPosition(track, n, c.key, c.transposition), c.expected) << c.name;
    }
}

TEST(StaffPosition, AnInstrumentInAnotherKeyIsWrittenInThatKey)
{
    struct Case {
        const char* name;
        int writtenTranspose;
        int key;       // the concert key, in fifths
        int expected;  // the written key
    };
    // A semitone up is seven fifths, and twelve fifths lead back to the same sounding key. So 9
    // semitones make 63 fifths, or 3 after removing 60, and E-flat major at -3 becomes 0. Where
    // two spellings are possible, the one with fewer accidentals is expected: from -2, the shift
    // of -11 allows 5 or -7 and gives 5. At a tie of 6 and -6 the concert key decides: a flat key
    // gives -6, C major gives 6.
    const Case cases[] = {
        {"a guitar reads the concert key", 12, -2, -2},
        {"a piano reads the concert key", 0, 3, 3},
        {"B-flat clarinet in B-flat major reads C major", 2, -2, 0},
        {"B-flat clarinet in C major reads D major", 2, 0, 2},
        {"E-flat alto sax in E-flat major reads C major", 9, -3, 0},
        {"E-flat alto sax in C major reads A major", 9, 0, 3},
        {"B-flat tenor sax, an octave lower still, in B-flat major reads C major", 14, -2, 0},
        {"D trumpet in B-flat major reads A-flat major, two flats more", -2, -2, -4},
        {"an instrument in E in B-flat major reads G-flat major: a flat key stays flat", -4, -2, -6},
        {"a tritone up from C major reads F-sharp major", 6, 0, 6},
        {"an instrument in B in B-flat major reads B major, not C-flat major", -11, -2, 5},
        {"an instrument in A in B-flat major reads D-flat major, not C-sharp major", -9, -2, -5},
    };
    for (const Case& c : cases) {
        Track track = guitar();
        track.writtenTranspose = c.writtenTranspose;
        EXPECT_EQ(writtenKey(track, c.key), c.expected) << c.name;
    }
    Track drums = guitar();
    drums.isPercussionTrack = true;
    // Set on purpose: on a pitched track a 2 would turn -2 into 0, so the unchanged key shows that
    // percussion ignores it.
    drums.writtenTranspose = 2;
    EXPECT_EQ(writtenKey(drums, -2), -2) << "a drum staff has no key to move";
}

// A version 6-8 score saved as GP5 keeps what the swapped-accidentals flag can carry of its written letters; the
// rest the key spells again. Guitar notation is written an octave above its sound.
TEST(StaffPosition, AScoreSavedAsGp5IsDrawnWithTheWrittenLettersTheFlagCanCarry)
{
    struct Case {
        const char* name;
        int bar;
        int beat;
        StaffPosition drawn;  // before the save, from the written letter
        StaffPosition saved;  // after the save and a new reading
    };
    // In F major the key alone would spell 58 as B flat, so A sharp survives only through the
    // flag. F double sharp and F flat are neither the key's spelling nor the swapped one, so after
    // the save they come back as plain G and E, the same sounds under another letter.
    const Case cases[] = {
        {"Db in D major", 0, 0, {step(5, D), -1}, {step(5, D), -1}},
        {"C# in D major", 0, 1, {step(5, C), 1}, {step(5, C), 1}},
        {"F in D major", 0, 2, {step(5, F), 0}, {step(5, F), 0}},
        {"F double sharp becomes G", 0, 3, {step(4, F), 2}, {step(4, G), 0}},
        {"A# in F major", 1, 0, {step(4, A), 1}, {step(4, A), 1}},
        {"Bb in F major", 1, 1, {step(4, B), -1}, {step(4, B), -1}},
        {"Fb becomes E", 1, 2, {step(5, F), -1}, {step(5, E), 0}},
    };
    QTemporaryDir folder;
    // Without a usable folder the save below would have nowhere to write, so the test stops here.
    ASSERT_TRUE(folder.isValid());
    const QString file = folder.filePath(QStringLiteral("spelled.gp5"));
    const Json document = gp::testing::writtenSpellingScore();
    gp::saveFile(document, file, QString(), nullptr);
    // Built from the document itself, while the next score is read back from the saved file, so a
    // difference between the two comes from the save and the new reading.
    const Score before{Json(document)};
    const Score after{gp::readFile(file)};
    // Takes the key from the bar of the score at hand, so the key signature has to survive the
    // save too. The at() calls turn a lost bar, beat or note into an exception instead of
    // undefined behaviour.
    const auto position = [](const Score& score, const Case& c) {
        const Track& track = score.tracks.at(0);
        const Measure& bar = track.measures.at(std::size_t(c.bar));
        return noteStaffPosition(track, bar.beats.at(std::size_t(c.beat)).notes.at(0), bar.keyAccidentals, 0);
    };
    for (const Case& c : cases) {
        EXPECT_EQ(position(before, c), c.drawn) << c.name;
        EXPECT_EQ(position(after, c), c.saved) << c.name;
    }
}

}
}
