#include "formats/midi/import_check.h"
#include "formats/midi/import_rows.h"
#include "model/defaults.h"
#include "model/tuning_library.h"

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
        // The strings spread from A0 so that the highest, at fret 24, is C8: 63 semitones in steps of 13, 13, 13,
        // 12 and 12.
        {"A0 to C8", {{0, 480, 21, 90, 0, 0}, {480, 960, 108, 90, 0, 1}}, library, false, 2, 0, 0, true,
         "Fits no library tuning",
         "No tuning of the library holds this track at any octave: its notes reach from A0 to C8. With its lowest "
         "string at A0, tuned A0 A#1 B2 C4 C5 C6, its 6 strings hold every note within 24 frets. Set this tuning, or "
         "leave the track out to import the other tracks."},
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

// A track that no tuning of the library holds at any octave is offered a tuning of the row's own strings that holds
// it; it is called unholdable only where no tuning of its strings and frets can hold it, whatever their pitches.
TEST(ImportCheck, FitCheckOffersATuningOfTheRowsStringsWhereTheLibraryHasNone)
{
    using tesk::midiImport::Note;
    const std::vector<int> standard{64, 59, 55, 50, 45, 40};
    const std::vector<int> bass{43, 38, 33, 28};
    const std::vector<std::vector<int>> library{standard, {64, 59, 55, 50, 45, 40, 35}, bass};
    const auto line = [](int lowest, int highest) {
        std::vector<Note> notes;
        for (int pitch = lowest; pitch <= highest; ++pitch)
            notes.push_back({int(notes.size()) * 480, int(notes.size()) * 480 + 480, pitch, 90, 0, int(notes.size())});
        return notes;
    };
    const auto together = [](std::vector<Note> notes, std::vector<int> pitches) {
        const int start = notes.empty() ? 0 : notes.back().end;
        for (const int pitch : pitches)
            notes.push_back({start, start + 960, pitch, 90, 0, int(notes.size())});
        return notes;
    };
    struct Case {
        const char* name;
        std::vector<Note> notes;
        std::vector<int> tuning;
        int frets;
        QString summary;
        QString message;
        std::vector<int> retuning;
    };
    const Case cases[] = {
        // G1 to G5 is 48 semitones: the standard tuning's 24 between E2 and E4 plus 24 frets, a major sixth down.
        // The library's guitars start at B1 or higher, its bass reaches only G4 (G2 at fret 24).
        {"G1 to G5 on six strings", line(31, 79), standard, 24, "Fits no library tuning",
         "No tuning of the library holds this track at any octave: its notes reach from G1 to G5. With its lowest "
         "string at G1, tuned G1 C2 F2 A#2 D3 G3, its 6 strings hold every note within 24 frets. Set this tuning, or "
         "leave the track out to import the other tracks.",
         {55, 50, 46, 41, 36, 31}},
        // One semitone more than standard tuning spans: its strings go up in fourths instead.
        {"G1 to G#5 on six strings", line(31, 80), standard, 24, "Fits no library tuning",
         "No tuning of the library holds this track at any octave: its notes reach from G1 to G#5. With its lowest "
         "string at G1, tuned G1 C2 F2 A#2 D#3 G#3, its 6 strings hold every note within 24 frets. Set this tuning, "
         "or leave the track out to import the other tracks.",
         {56, 51, 46, 41, 36, 31}},
        // Four strings of 12 frets reach 4 x 13 = 52 semitones in a row at most; E2 to G#6 is 53.
        {"E2 to G#6 on four strings of 12 frets", line(40, 92), bass, 12, "Fits no tuning of 4 strings",
         "No tuning of 4 strings with 12 frets holds this track: its notes from E2 to G#6 lie too far apart for "
         "them. Choose more strings or frets with its Tuning button, or leave it out to import the other tracks.",
         {}},
        // Seven struck together from E1 to E7 in octaves: the seven-string guitar has the strings, not the reach.
        {"E1 to E7 struck together on six strings", together({}, {28, 40, 52, 64, 76, 88, 100}), standard, 24,
         "Fits no tuning of 6 strings",
         "No tuning of 6 strings holds this track: it strikes 7 notes at once. Choose more strings with its Tuning "
         "button, or leave it out to import the other tracks.",
         {}},
        // G#0 A0 A#0 B0 struck together and a line from C1 up to C#7, 77 semitones: wider than any tuning of the
        // library reaches. Six strings tuned G#0 A0 A#0 B0 C3 C#5 hold it (C#5 at fret 24 is C#7), but neither the
        // standard tuning moved (it reaches 48 semitones) nor strings spread evenly from G#0 (one of them at or
        // below B0) does.
        {"a low cluster under a long line", together(line(24, 97), {20, 21, 22, 23}), standard, 24,
         "Fits no library tuning",
         "No tuning of the library holds this track at any octave: its notes reach from G#0 to C#7. No tuning of its "
         "6 strings was found that holds it either. Set its strings and frets with its Tuning button, or leave it out "
         "to import the other tracks.",
         {}},
    };
    for (const Case& test : cases) {
        tesk::midiImport::MidiTrack track;
        track.notes = test.notes;
        const auto check = tesk::midiImport::checkFit(track, test.tuning, 0, 240, 240, test.frets, library);
        EXPECT_FALSE(check.fits) << test.name;
        EXPECT_TRUE(check.noTuningHolds) << test.name;
        EXPECT_EQ(check.summary, test.summary) << test.name;
        EXPECT_EQ(check.message, test.message) << test.name;
        EXPECT_EQ(check.retuning, test.retuning) << test.name;
    }
}

// A row starts on its instrument's tuning where that holds the notes, else on the first tuning of the library that
// does (the stock list runs: the six-string guitars from standard down to drop B and the open tunings, the seven-
// and twelve-string guitars, the basses of four, five and six strings, banjos, ukuleles, mandolin), the user's
// own tunings last.
TEST(ImportCheck, FirstTuningHoldsTheNotesWhereTheInstrumentsDoesNot)
{
    using tesk::midiImport::MidiTrack;
    const auto track = [](int channel, int program, std::vector<int> pitches) {
        MidiTrack made;
        made.channel = channel;
        made.program = program;
        for (const int pitch : pitches)
            made.notes.push_back({int(made.notes.size()) * 480, int(made.notes.size()) * 480 + 480, pitch, 90,
                                  channel, int(made.notes.size())});
        return made;
    };
    const auto struck = [](int program, std::vector<int> pitches) {
        MidiTrack made;
        made.program = program;
        for (const int pitch : pitches)
            made.notes.push_back({0, 960, pitch, 90, 0, int(made.notes.size())});
        return made;
    };
    const std::vector<int> standard{64, 59, 55, 50, 45, 40};
    const std::vector<int> bass{43, 38, 33, 28};
    const std::vector<int> ownTuning{55, 50, 46, 41, 36, 31};
    struct Case {
        const char* name;
        MidiTrack track;
        std::vector<int> tuning;
        bool fits;
    };
    const Case cases[] = {
        {"a steel guitar from E2 to E5 keeps standard tuning", track(0, 25, {40, 52, 64, 76}), standard, true},
        {"a steel guitar down to D2 takes drop D", track(0, 25, {38, 50, 62, 74}), {64, 59, 55, 50, 45, 38}, true},
        {"a steel guitar from G1 to C3 takes the four-string bass", track(0, 25, {31, 36, 43, 48}), bass, true},
        {"a slap bass from C3 to F5 takes standard tuning", track(0, 37, {48, 60, 72, 77}), standard, true},
        {"a bass from E1 to G3 keeps the four-string bass", track(0, 33, {28, 40, 55}), bass, true},
        {"a bass down to B0 takes the five-string bass", track(0, 33, {23, 40, 55}), {43, 38, 33, 28, 23}, true},
        {"seven notes struck at once take the seven-string guitar", struck(25, {40, 45, 50, 55, 59, 64, 69}),
         {64, 59, 55, 50, 45, 40, 35}, true},
        {"G1 to G5 finds a user's tuning", track(0, 25, {31, 55, 79}), ownTuning, true},
        {"G1 to G5 and a note beyond every tuning keeps the instrument's", track(0, 25, {31, 55, 79, 127}), standard,
         false},
        {"drums keep their strings", track(9, 0, {31, 60}), std::vector<int>(6, 0), true},
    };
    std::vector<std::vector<int>> library;
    tesk::midiImport::appendTunings(library, tesk::tuningLibrary::stock());
    library.push_back(ownTuning);
    const tesk::Json blank = tesk::editing::blankScore();
    for (const Case& test : cases) {
        tesk::midiImport::MidiFile file;
        file.tracks.push_back(test.track);
        const auto rows = tesk::midiImport::firstRows(file, blank, library);
        ASSERT_EQ(rows.size(), 1u) << test.name;
        EXPECT_EQ(rows[0].import.tuning, test.tuning) << test.name;
        EXPECT_EQ(rows[0].check.fits, test.fits) << test.name;
        std::vector<int> strings;
        for (const tesk::Json& string : rows[0].import.track.at("strings"))
            strings.push_back(string.at("value").get<int>());
        EXPECT_EQ(strings, test.tuning) << test.name;
    }
}
