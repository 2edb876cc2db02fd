// Standard MIDI Files written by others, imported whole at the dialog's first grids: every note of every track
// arrives (the counts are python3-mido's), every note lies within the track's frets, and the notes struck
// together lie on the strings in pitch order.
#include "formats/midi/drum_hits.h"
#include "formats/midi/import_check.h"
#include "formats/midi/import_builder.h"
#include "formats/midi/import_quantize.h"
#include "formats/midi/import_rows.h"
#include "formats/midi/midi_file_reader.h"
#include "model/defaults.h"
#include "model/tuning_library.h"
#include "tests/common/corpus_folder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <map>
#include <set>

using tesk::Json;

namespace {

// The MIDI files lie beside the corpus, wherever TESK_CORPUS puts it.
QString midiFolder()
{
    return QDir(corpusFolder() + QStringLiteral("/../midi")).absolutePath();
}

struct TrackCount {
    int chunk;         // 1-based, as mido lists the chunks
    int channel;       // 1-based
    int notes;         // note-ons of distinct key and tick
    int sixteenths;    // note-ons of distinct key and sixteenth, the tick rounded to the nearest, halves up
};

struct FileCase {
    const char* file;
    std::vector<TrackCount> tracks; // in chunk and channel order
};

// Counted once with python3-mido: for each chunk and channel, the note-ons of velocity above 0, a key struck
// twice at one tick (or, in the last column, on one sixteenth) counted once.
const FileCase files[] = {
    {"01_5432gone.mid", {{2, 5, 114, 114}, {3, 1, 56, 56}, {3, 2, 336, 336}, {4, 3, 216, 216}, {5, 4, 216, 216}, {6, 10, 336, 336}}},
    {"02_boogi_marabi.mid", {{2, 4, 569, 569}, {3, 1, 572, 572}, {3, 2, 421, 421}, {4, 3, 421, 421}, {5, 10, 1207, 1207}}},
    {"06_the_hobo.mid", {{2, 1, 506, 506}, {2, 2, 345, 345}, {3, 4, 506, 506}, {4, 3, 345, 345}, {5, 10, 1198, 1195}}},
    {"08_metal1.mid", {{2, 10, 716, 716}, {3, 12, 48, 48}, {4, 13, 80, 80}, {5, 14, 223, 198}, {6, 15, 1056, 1056}, {7, 16, 723, 723}}},
    {"10_lullaby2.mid", {{2, 16, 509, 509}}},
    {"11_plectrum.mid", {{2, 16, 90, 90}}},
    {"13_bwv850_fmt0.mid", {{1, 1, 1498, 1495}}},
    {"14_funkkit_fmt0.mid", {{1, 1, 39, 39}}},
    {"15_lavenders.mid", {{3, 4, 48, 48}, {4, 10, 51, 51}, {5, 15, 48, 48}, {6, 16, 32, 32}}},
};

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}

TEST(MidiImportFiles, EveryNoteArrivesWithinTheFretsAndInStringOrder)
{
    for (const FileCase& test : files) {
        SCOPED_TRACE(test.file);
        const QString path = QDir(midiFolder()).filePath(QString::fromLatin1(test.file));
        const QByteArray bytes = fileBytes(path);
        ASSERT_FALSE(bytes.isEmpty()) << "missing MIDI test file " << path.toStdString();
        const tesk::midiImport::MidiFile file = tesk::midiImport::readMidiFile(bytes);

        std::vector<const tesk::midiImport::MidiTrack*> played;
        for (const auto& track : file.tracks)
            if (!track.notes.empty())
                played.push_back(&track);
        ASSERT_EQ(played.size(), test.tracks.size());
        for (std::size_t i = 0; i < played.size(); ++i) {
            EXPECT_EQ(played[i]->channel + 1, test.tracks[i].channel) << "track " << i;
            EXPECT_EQ(int(played[i]->notes.size()), test.tracks[i].notes) << "track " << i;
        }

        Json blank = tesk::editing::blankScore();
        std::vector<tesk::midiImport::TrackImport> rows = tesk::midiImport::defaultTrackImports(file, blank);
        // What each drum track leaves out at the dialog's first grid (a sixteenth), and which rows reach below
        // their tuning and are moved up an octave, as the user would.
        std::map<std::size_t, int> droppedHits;
        for (std::size_t i = 0; i < file.tracks.size(); ++i) {
            const auto& track = file.tracks[i];
            if (track.notes.empty())
                continue;
            if (track.channel == tesk::midiImport::percussionSourceChannel) {
                std::vector<tesk::midiImport::Note> notes = track.notes;
                tesk::midiImport::quantizeNotes(notes, 240, 240, 0);
                std::map<int, int> strings;
                droppedHits[i] = tesk::midiImport::placeHits(notes, rows[i].tuning.size(), strings);
                continue;
            }
            // The nearest octave that brings the track within reach of the strings and frets; a track wider
            // than a six-string neck is given a seven-string tuning.
            // Plain names rather than a structured binding: clang 14, which builds the sanitized tests, cannot
            // capture a binding in the lambda below.
            const auto range = std::minmax_element(
                track.notes.begin(), track.notes.end(), [](const auto& a, const auto& b) { return a.pitch < b.pitch; });
            const auto lowest = range.first;
            const auto highest = range.second;
            const int frets = tesk::midiImport::fretCountOf(rows[i].track);
            const auto octaveWithin = [&](const std::vector<int>& tuning) {
                const auto [lowString, highString] = std::minmax_element(tuning.begin(), tuning.end());
                for (const int octave : {0, 1, -1, 2, -2, 3, -3})
                    if (lowest->pitch + 12 * octave >= *lowString && highest->pitch + 12 * octave <= *highString + frets)
                        return octave;
                return 99;
            };
            if (octaveWithin(rows[i].tuning) == 99)
                rows[i].tuning = {64, 59, 55, 50, 45, 40, 35};
            rows[i].octave = octaveWithin(rows[i].tuning);
        }
        Json document;
        ASSERT_NO_THROW(document = tesk::midiImport::buildScore(file, rows, 240, 240, blank));

        const Json& tracks = document.at("song").at("tracks");
        ASSERT_EQ(tracks.size(), test.tracks.size());
        std::size_t row = 0;
        for (std::size_t t = 0; t < tracks.size(); ++t, ++row) {
            while (file.tracks[row].notes.empty())
                ++row;
            const Json& track = tracks[t];
            const bool drums = track.at("isPercussionTrack").get<bool>();
            std::vector<int> open;
            for (const Json& string : track.at("strings"))
                open.push_back(string.at("value").get<int>());
            const int frets = track.at("fretCount").get<int>();
            int struck = 0;
            int pastTheFrets = 0;
            int chords = 0;
            int crossedChords = 0;     // a struck note on the wrong side of another struck note
            int crossedSounding = 0;   // a struck note on the wrong side of a note still held
            int sharedStrings = 0;     // two notes sounding on one string
            for (const Json& measure : track.at("measures"))
                for (const Json& beat : measure.at("voices").at(0).at("beats")) {
                    const Json& notes = beat.at("notes");
                    chords += notes.size() > 1 ? 1 : 0;
                    bool crossing = false;
                    bool crossingStruck = false;
                    std::set<int> strings;
                    for (const Json& note : notes)
                        sharedStrings += strings.insert(note.at("string").get<int>()).second ? 0 : 1;
                    for (std::size_t a = 0; a < notes.size(); ++a) {
                        const bool struckA = notes[a].at("type").at("value").get<int>() == 1;
                        struck += struckA ? 1 : 0;
                        if (drums)
                            continue;
                        const int fret = notes[a].at("value").get<int>();
                        pastTheFrets += fret < 0 || fret > frets ? 1 : 0;
                        const int pitchA = open[std::size_t(notes[a].at("string").get<int>() - 1)] + fret;
                        for (std::size_t b = a + 1; b < notes.size(); ++b) {
                            const int pitchB = open[std::size_t(notes[b].at("string").get<int>() - 1)] +
                                               notes[b].at("value").get<int>();
                            if (pitchB <= pitchA)
                                continue;
                            const bool struckB = notes[b].at("type").at("value").get<int>() == 1;
                            crossing = crossing || struckA || struckB;
                            crossingStruck = crossingStruck || (struckA && struckB);
                        }
                    }
                    crossedChords += crossingStruck ? 1 : 0;
                    crossedSounding += crossing ? 1 : 0;
                }
            const auto dropped = droppedHits.find(row);
            const int expected = test.tracks[t].sixteenths;
            if (dropped != droppedHits.end())
                EXPECT_EQ(struck + dropped->second, expected) << "drum track " << t;
            else
                EXPECT_EQ(struck, expected) << "track " << t;
            EXPECT_EQ(pastTheFrets, 0) << "track " << t;
            // Human-written scores cross strings in 8% of their chords; notes struck together here almost never
            // (only where one hand span leaves no other way, as in a few wide chords of the Bach prelude), a note
            // struck beside held ones seldom.
            EXPECT_LE(crossedChords * 100, chords) << "track " << t;
            EXPECT_LE(crossedSounding * 10, chords) << "track " << t;
            EXPECT_EQ(sharedStrings, 0) << "track " << t;
        }
    }
}

// Every row of "The Hobo" starts green: each melodic track on its instrument's tuning where that holds its notes,
// else on the first library tuning that does. The ranges are mido's: the piano's right hand (channel 1) C3 to F5,
// its left hand (channel 2) G1 to D3, the electric guitar (channel 4, a slap bass program) C3 to F5, the double
// bass (channel 3, a steel guitar program) G1 to C3; no more than four notes are struck at once.
TEST(MidiImportFiles, TheHobosRowsStartOnTuningsThatHoldTheirNotes)
{
    const tesk::midiImport::MidiFile file =
        tesk::midiImport::readMidiFile(fileBytes(QDir(midiFolder()).filePath(QStringLiteral("06_the_hobo.mid"))));
    const std::vector<int> standard{64, 59, 55, 50, 45, 40};
    const std::vector<int> bass{43, 38, 33, 28};
    struct Row {
        int channel; // 1-based
        std::vector<int> tuning;
    };
    const Row expected[] = {{1, standard}, {2, bass}, {4, standard}, {3, bass}, {10, std::vector<int>(6, 0)}};
    std::vector<std::vector<int>> library;
    tesk::midiImport::appendTunings(library, tesk::tuningLibrary::stock());
    const auto rows = tesk::midiImport::firstRows(file, tesk::editing::blankScore(), library);
    ASSERT_EQ(rows.size(), file.tracks.size());
    std::size_t played = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (file.tracks[i].notes.empty())
            continue;
        ASSERT_LT(played, std::size(expected));
        const Row& row = expected[played++];
        SCOPED_TRACE(file.tracks[i].name.toStdString());
        EXPECT_EQ(file.tracks[i].channel + 1, row.channel);
        EXPECT_EQ(rows[i].import.tuning, row.tuning);
        EXPECT_TRUE(rows[i].check.fits) << rows[i].check.message.toStdString();
    }
    EXPECT_EQ(played, std::size(expected));
}

// The drums of "The Hobo" end on a seven-note hit with one key doubled: at the dialog's first grid every hit has a
// string of its own.
TEST(MidiImportFiles, TheHobosDrumsImportAtTheFirstGrid)
{
    const tesk::midiImport::MidiFile file =
        tesk::midiImport::readMidiFile(fileBytes(QDir(midiFolder()).filePath(QStringLiteral("06_the_hobo.mid"))));
    ASSERT_FALSE(file.tracks.empty()) << "missing MIDI test file 06_the_hobo.mid";
    const auto drums = std::find_if(file.tracks.begin(), file.tracks.end(), [](const auto& track) {
        return track.channel == tesk::midiImport::percussionSourceChannel;
    });
    ASSERT_NE(drums, file.tracks.end());
    std::vector<tesk::midiImport::Note> notes = drums->notes;
    tesk::midiImport::quantizeNotes(notes, 240, 240, 0);
    std::map<int, int> strings;
    EXPECT_EQ(tesk::midiImport::placeHits(notes, 6, strings), 0);
    EXPECT_EQ(strings.size(), notes.size());
}

namespace {

// A file of the MIDI folder, read whole; a missing file fails the test and reads as no tracks.
tesk::midiImport::MidiFile readTestFile(const char* name)
{
    const QString path = QDir(midiFolder()).filePath(QString::fromLatin1(name));
    const QByteArray bytes = fileBytes(path);
    if (bytes.isEmpty()) {
        ADD_FAILURE() << "missing MIDI test file " << path.toStdString();
        return {};
    }
    return tesk::midiImport::readMidiFile(bytes);
}

const tesk::midiImport::MidiTrack* trackOnChannel(const tesk::midiImport::MidiFile& file, int channel)
{
    for (const auto& track : file.tracks)
        if (!track.notes.empty() && track.channel + 1 == channel)
            return &track;
    return nullptr;
}

// The score of one track of the file alone, at the given grid: a drum track on its drum strings, any other in
// standard guitar tuning.
Json importedAlone(const tesk::midiImport::MidiFile& file, const tesk::midiImport::MidiTrack& wanted, int grid)
{
    Json blank = tesk::editing::blankScore();
    std::vector<tesk::midiImport::TrackImport> rows = tesk::midiImport::defaultTrackImports(file, blank);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].import = &file.tracks[i] == &wanted;
        if (wanted.channel != tesk::midiImport::percussionSourceChannel)
            rows[i].tuning = {64, 59, 55, 50, 45, 40};
    }
    return tesk::midiImport::buildScore(file, rows, grid, grid, blank);
}

}

// Tracks in which python3-mido finds no notes struck together that one hand could not fret within five frets in
// standard tuning (each onset at the sixteenth tried on every string and fret up to 24): imported at the first
// grid, no beat holds fretted notes, struck or still ringing, more than five frets apart, and every note arrives.
TEST(MidiImportFiles, WhatSoundsTogetherLiesWithinOneHandSpan)
{
    struct Case {
        const char* file;
        int channel; // 1-based
        int notes;   // mido: note-ons of distinct key and sixteenth
    };
    const Case cases[] = {
        {"11_plectrum.mid", 16, 90},  {"10_lullaby2.mid", 16, 509}, {"06_the_hobo.mid", 1, 506},
        {"06_the_hobo.mid", 4, 506},  {"08_metal1.mid", 12, 48},    {"08_metal1.mid", 15, 1056},
        {"08_metal1.mid", 16, 723},   {"15_lavenders.mid", 4, 48},  {"15_lavenders.mid", 15, 48},
        {"15_lavenders.mid", 16, 32},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.file) + " channel " + std::to_string(test.channel));
        const tesk::midiImport::MidiFile file = readTestFile(test.file);
        const tesk::midiImport::MidiTrack* track = trackOnChannel(file, test.channel);
        ASSERT_NE(track, nullptr);
        Json document;
        ASSERT_NO_THROW(document = importedAlone(file, *track, 240));
        const Json& imported = document.at("song").at("tracks").at(0);
        int struck = 0;
        int wide = 0;
        int highest = 0;
        for (const Json& measure : imported.at("measures"))
            for (const Json& beat : measure.at("voices").at(0).at("beats")) {
                int low = 99;
                int high = 0;
                for (const Json& note : beat.at("notes")) {
                    struck += note.at("type").at("value") == 1 ? 1 : 0;
                    const int fret = note.at("value").get<int>();
                    highest = std::max(highest, fret);
                    if (fret > 0) {
                        low = std::min(low, fret);
                        high = std::max(high, fret);
                    }
                }
                wide += high - low > 5 ? 1 : 0;
            }
        EXPECT_EQ(struck, test.notes);
        EXPECT_EQ(wide, 0);
        EXPECT_LE(highest, 24);
    }
}

// Every hit is counted where the grid merges two strikes of one key: the count the dialog's row gives is the one
// imported, and each drum hit arrives as one note, never tied on. The counts are python3-mido's: note-ons of
// distinct key and grid step, the tick rounded to the nearest step, halves up.
TEST(MidiImportFiles, TheRowCountsWhatTheGridImportsAndDrumHitsAreNeverTied)
{
    struct Case {
        const char* file;
        int channel;   // 1-based
        int inFile;    // note-ons of distinct key and tick
        int sixteenth; // ... of distinct key and sixteenth
        int thirtySecond;
        int eighth;
    };
    const Case cases[] = {
        {"02_boogi_marabi.mid", 10, 1207, 1207, 1207, 1188}, {"06_the_hobo.mid", 10, 1198, 1195, 1198, 1187},
        {"08_metal1.mid", 10, 716, 716, 716, 473},           {"15_lavenders.mid", 10, 51, 51, 51, 51},
        {"01_5432gone.mid", 10, 336, 336, 336, 336},         {"08_metal1.mid", 14, 223, 198, 198, 152},
        {"13_bwv850_fmt0.mid", 1, 1498, 1495, 1498, 1395},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.file) + " channel " + std::to_string(test.channel));
        const tesk::midiImport::MidiFile file = readTestFile(test.file);
        const tesk::midiImport::MidiTrack* track = trackOnChannel(file, test.channel);
        ASSERT_NE(track, nullptr);
        ASSERT_EQ(int(track->notes.size()), test.inFile);
        const bool drums = test.channel == 10;
        const std::vector<int> tuning = tesk::midiImport::defaultTuning(drums, track->program);
        for (const auto& [grid, expected] : {std::pair{240, test.sixteenth}, std::pair{120, test.thirtySecond},
                                             std::pair{480, test.eighth}}) {
            SCOPED_TRACE("grid " + std::to_string(grid));
            const tesk::midiImport::FitCheck check = tesk::midiImport::checkFit(*track, tuning, 0, grid, grid, 24);
            EXPECT_EQ(check.imported, expected);
            EXPECT_EQ(check.merged, test.inFile - expected);
            if (test.inFile > expected) {
                EXPECT_TRUE(check.summary.contains(QStringLiteral("%1 merged").arg(test.inFile - expected)))
                    << check.summary.toStdString();
            }
            if (!drums)
                continue;
            Json document;
            ASSERT_NO_THROW(document = importedAlone(file, *track, grid));
            int struck = 0;
            int tied = 0;
            for (const Json& measure : document.at("song").at("tracks").at(0).at("measures"))
                for (const Json& beat : measure.at("voices").at(0).at("beats"))
                    for (const Json& note : beat.at("notes")) {
                        struck += note.at("type").at("value") == 1 ? 1 : 0;
                        tied += note.at("type").at("value") == 2 ? 1 : 0;
                    }
            EXPECT_EQ(struck, expected);
            EXPECT_EQ(tied, 0);
        }
    }
}
