#include "formats/midi/import_check.h"
#include "formats/midi/import_rows.h"

#include <gtest/gtest.h>

using tesk::midiImport::checkRows;
using tesk::midiImport::RowChoice;

TEST(ImportCheck, ChannelRulesDecideWhetherTheRowsCanBeImported)
{
    const RowChoice guitar{true, false, true, 1, 1, 1, 25};
    const RowChoice drums{true, true, true, 1, 10, 10, 0};
    const auto with = [](RowChoice row, auto change) {
        change(row);
        return row;
    };
    const QString channel10 = QStringLiteral("Channel 10 is reserved for percussion.");
    const QString shared = QStringLiteral("Selected tracks share an output channel. Choose separate channels or ports.");
    struct Case {
        const char* name;
        std::vector<RowChoice> rows;
        bool importable;
        QString message;
    };
    const Case cases[] = {
        {"one guitar", {guitar}, true, {}},
        {"nothing ticked", {with(guitar, [](RowChoice& r) { r.ticked = false; })}, false, QStringLiteral("No tracks selected.")},
        {"a row that does not fit", {with(guitar, [](RowChoice& r) { r.fits = false; })}, false, {}},
        {"an unticked row that does not fit", {guitar, with(guitar, [](RowChoice& r) { r.ticked = false; r.fits = false; })}, true, {}},
        {"a guitar on channel 10", {with(guitar, [](RowChoice& r) { r.channel2 = 10; })}, false, channel10},
        {"drums off channel 10", {with(drums, [](RowChoice& r) { r.channel1 = 9; })}, false, channel10},
        {"two guitars on one channel", {with(guitar, [](RowChoice& r) { r.channel1 = r.channel2 = 3; }),
                                        with(guitar, [](RowChoice& r) { r.channel1 = r.channel2 = 3; })}, false, shared},
        {"the same channel on another port", {with(guitar, [](RowChoice& r) { r.channel1 = r.channel2 = 3; }),
                                              with(guitar, [](RowChoice& r) { r.channel1 = r.channel2 = 3; r.port = 2; })},
         true, {}},
        {"a row's own two channels may be one", {with(guitar, [](RowChoice& r) { r.channel2 = 1; })}, true, {}},
        {"drums of one kit share channel 10", {drums, drums}, true, {}},
        {"drums of two kits clash", {drums, with(drums, [](RowChoice& r) { r.instrument = 8; })}, false, shared},
        {"an unticked row takes no channel", {guitar, with(guitar, [](RowChoice& r) { r.ticked = false; })}, true, {}},
    };
    for (const Case& test : cases) {
        const auto verdict = checkRows(test.rows);
        EXPECT_EQ(verdict.importable, test.importable) << test.name;
        EXPECT_EQ(verdict.message, test.message) << test.name;
    }
}

TEST(ImportCheck, MelodicRowsFillPortsChannel10Skipped)
{
    struct Case {
        bool percussion;
        int index;
        int port;
        int channel;
    };
    const Case cases[] = {{false, 0, 1, 0},  {false, 8, 1, 8},  {false, 9, 1, 10}, {false, 14, 1, 15}, {false, 15, 2, 0},
                          {false, 44, 3, 15}, {false, 45, 4, 0}, {false, 60, 4, 0},  {false, 70, 4, 11}, {true, 33, 1, 9}};
    for (const Case& test : cases) {
        const auto output = tesk::midiImport::defaultOutput(test.percussion, test.index);
        EXPECT_EQ(output.port, test.port) << test.index;
        EXPECT_EQ(output.channel, test.channel) << test.index;
    }
}

TEST(ImportCheck, FitCheckSaysWhyATrackDoesNotFitAndNeverThrows)
{
    using tesk::midiImport::Note;
    const auto notesAt = [](std::vector<int> pitches) {
        std::vector<Note> notes;
        for (const int pitch : pitches)
            notes.push_back({0, 960, pitch, 90, 0, int(notes.size())});
        return notes;
    };
    const std::vector<int> standard{64, 59, 55, 50, 45, 40};
    // Sixteen notes at once on fifteen strings that reach them and one that does not: no cause the check can
    // name, so the dialog's general sentence stands.
    std::vector<int> hopeless(15, 36);
    hopeless.push_back(100);
    std::vector<int> sixteen;
    for (int pitch = 40; pitch < 56; ++pitch)
        sixteen.push_back(pitch);
    struct Case {
        const char* name;
        std::vector<Note> notes;
        std::vector<int> tuning;
        int octave;
        int frets;
        int channel;
        bool fits;
        QString message;
    };
    const Case cases[] = {
        {"C6 at fret 20", notesAt({84}), standard, 0, 24, 0, true, {}},
        {"C7 past the last fret", notesAt({84}), standard, 1, 24, 0, false,
         "C7 lies above fret 24 of every string. Change tuning or octave."},
        {"C7 on a 36-fret neck", notesAt({84}), standard, 1, 36, 0, true, {}},
        {"C0 below the strings", notesAt({84}), standard, -6, 24, 0, false,
         "C0 lies below the lowest open string, E2. Change tuning or octave."},
        {"beyond MIDI", notesAt({84}), standard, 4, 24, 0, false,
         "The octave moves notes outside the MIDI pitch range (0\u2013127). Choose another octave."},
        {"seven at once", notesAt({60, 62, 64, 65, 67, 69, 71}), standard, 0, 24, 0, false,
         "7 notes are struck at once, more than the 6 strings hold. Choose a tuning with more strings or untick the "
         "track."},
        {"a chord larger than the strings that reach it", notesAt(sixteen), hopeless, 0, 24, 0, false, {}},
        {"eight drum hits at once on six strings", notesAt({35, 36, 38, 40, 42, 46, 49, 51}), std::vector<int>(6, 0),
         0, 24, 9, true, "2 of the hits find no free string among the 6 and are left out."},
        {"drums far above any fret", notesAt({81}), std::vector<int>(6, 0), 0, 24, 9, true, {}},
    };
    for (const Case& test : cases) {
        tesk::midiImport::MidiTrack track;
        track.channel = test.channel;
        track.notes = test.notes;
        const auto check = tesk::midiImport::checkFit(track, test.tuning, test.octave, 240, 240, test.frets);
        EXPECT_EQ(check.fits, test.fits) << test.name;
        EXPECT_EQ(check.message, test.message) << test.name;
    }
}

// What the row says beside its dot: the notes the grid merges and the held notes it ends, counted; and whether any
// tuning of the library holds a track that does not fit, at any octave.
TEST(ImportCheck, FitCheckCountsWhatChangesAndNamesTracksNoTuningHolds)
{
    using tesk::midiImport::Note;
    const std::vector<int> standard{64, 59, 55, 50, 45, 40};
    const std::vector<std::vector<int>> library{{64, 59, 55, 50, 45, 40}, {64, 59, 55, 50, 45, 40, 35}, {43, 38, 33, 28}};
    const auto together = [](std::vector<int> pitches) {
        std::vector<Note> notes;
        for (const int pitch : pitches)
            notes.push_back({0, 960, pitch, 90, 0, int(notes.size())});
        return notes;
    };
    struct Case {
        const char* name;
        std::vector<Note> notes;
        std::vector<std::vector<int>> library;
        bool fits;
        int imported;
        int merged;
        int shortened;
        bool noTuningHolds;
        QString summary;
        QString message;
    };
    const Case cases[] = {
        {"C4 struck again a 64th later", {{0, 480, 60, 90, 0, 0}, {60, 480, 60, 90, 0, 1}, {60, 480, 64, 90, 0, 2}},
         library, true, 2, 1, 0, false, "1 merged",
         "1 of the 3 notes in the file falls on a grid step where its key is already struck and joins that note."},
        {"seven open strings ringing on six",
         {{0, 3840, 40, 90, 0, 0}, {240, 3840, 45, 90, 0, 1}, {480, 3840, 50, 90, 0, 2}, {720, 3840, 55, 90, 0, 3},
          {960, 3840, 59, 90, 0, 4}, {1200, 3840, 64, 90, 0, 5}, {1440, 3840, 52, 90, 0, 6}},
         library, true, 7, 0, 1, false, "1 shortened",
         "1 held note ends where a later note is struck, so that what sounds together lies within one hand span."},
        {"A0 to C8", {{0, 480, 21, 90, 0, 0}, {480, 960, 108, 90, 0, 1}}, library, false, 2, 0, 0, true,
         "Fits no tuning",
         "No tuning holds this track at any octave: its notes reach from A0 to C8, wider than the strings and frets "
         "of any tuning. Leave it out to import the other tracks."},
        {"eight struck at once", together({48, 52, 55, 60, 64, 67, 72, 76}), library, false, 8, 0, 0, true,
         "Fits no tuning",
         "No tuning holds this track: it strikes 8 notes at once, more than any tuning has strings. Leave it out to "
         "import the other tracks."},
        {"seven struck at once, which seven strings hold", together({48, 52, 55, 60, 64, 67, 72}), library, false, 7,
         0, 0, false, "Does not fit",
         "7 notes are struck at once, more than the 6 strings hold. Choose a tuning with more strings or untick the "
         "track."},
        {"G1, which the bass holds", together({31}), library, false, 1, 0, 0, false, "Does not fit",
         "G1 lies below the lowest open string, E2. Change tuning or octave."},
        {"G1 an octave up holds", together({31}), {}, false, 1, 0, 0, false, "Does not fit",
         "G1 lies below the lowest open string, E2. Change tuning or octave."},
    };
    for (const Case& test : cases) {
        tesk::midiImport::MidiTrack track;
        track.notes = test.notes;
        const auto check = tesk::midiImport::checkFit(track, standard, 0, 240, 240, 24, test.library);
        EXPECT_EQ(check.fits, test.fits) << test.name;
        EXPECT_EQ(check.imported, test.imported) << test.name;
        EXPECT_EQ(check.merged, test.merged) << test.name;
        EXPECT_EQ(check.shortened, test.shortened) << test.name;
        EXPECT_EQ(check.noTuningHolds, test.noTuningHolds) << test.name;
        EXPECT_EQ(check.summary, test.summary) << test.name;
        EXPECT_EQ(check.message, test.message) << test.name;
    }
}
