// Real scores read as a musician reads their pages: the notes written in a few places of each file (pitch as it
// sounds, onset and length in ticks from the first bar, kind) are found in the read score, in its exported MIDI
// file as python3-mido reads it, and in the score its saved ".gp5" reads back as. The tables are written from the
// pages of the files, not from the program's output. Where a grace note moves what is heard, the table also says the
// tick each note starts at in the exported file: a grace before the beat sounds just ahead of it and its note on the
// beat; a grace on the beat sounds on the beat and its note waits the grace's length (120 ticks for a thirty-second).
#include "formats/gp/gp5_save.h"
#include "formats/gp/read_score.h"
#include "formats/midi/midi_export.h"
#include "model/score.h"
#include "playback/note_spans.h"
#include "tests/common/corpus_folder.h"
#include "tests/common/mido_reader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using tesk::Json;

struct WrittenNote {
    std::int64_t onset = 0;
    std::int64_t pitch = 0;
    std::int64_t length = 0;
    std::string kind;
    // The tick the exported file starts it at, where that is not its onset on the page.
    std::optional<std::int64_t> heard = std::nullopt;

    auto key() const { return std::tie(onset, pitch, length, kind); }
    bool operator==(const WrittenNote& other) const { return key() == other.key(); }
    std::int64_t heardAt() const { return heard.value_or(onset); }
};

std::ostream& operator<<(std::ostream& out, const WrittenNote& note)
{
    return out << "{" << note.onset << ", " << note.pitch << ", " << note.length << ", " << note.kind << "}";
}

struct WrittenFile {
    const char* file;
    int track;
    bool saves; // false where the ".gp5" save refuses what the file holds
    std::vector<WrittenNote> notes;
};

std::string kindOf(const tesk::Track& track, const tesk::Note& note)
{
    if (track.isPercussionTrack)
        return "drum";
    if (note.harmonicType != 0)
        return "harmonic";
    return note.type == 3 ? "dead" : note.type == 2 ? "tie" : "note";
}

// Every note of a track as the page shows it, a grace note as a note of its own at its beat.
std::vector<WrittenNote> pageNotes(const tesk::Score& score, int trackIndex)
{
    const tesk::Track& track = score.tracks.at(std::size_t(trackIndex));
    std::vector<WrittenNote> notes;
    for (const tesk::Measure& measure : track.measures) {
        for (const tesk::Beat& beat : measure.beats) {
            if (beat.status != 1)
                continue;
            const std::int64_t onset = std::int64_t(beat.start) - 960;
            for (const tesk::Note& note : beat.notes) {
                if (note.grace) {
                    const std::int64_t gracePitch = track.isPercussionTrack
                        ? note.grace->fret
                        : track.tuning.at(std::size_t(note.string - 1)) + std::max(track.offset, note.grace->fret);
                    notes.push_back({onset, gracePitch, 3840 / std::max(note.grace->duration, 1),
                                     note.grace->transition == 1 ? "grace slide" : "grace"});
                }
                notes.push_back({onset, tesk::notePitch(track, note), beat.ticks, kindOf(track, note)});
            }
        }
    }
    std::sort(notes.begin(), notes.end(), [](const WrittenNote& a, const WrittenNote& b) { return a.key() < b.key(); });
    return notes;
}

// The onsets and keys of the notes the exported file starts, as mido reads them.
std::vector<std::pair<std::int64_t, std::int64_t>> exportedNotes(const tesk::Score& score, int trackIndex, const QString& path)
{
    tesk::midiExport::ExportChoices choices;
    choices.trackOptions.resize(score.tracks.size());
    choices.includedTracks.assign(score.tracks.size(), false);
    choices.includedTracks[std::size_t(trackIndex)] = true;
    tesk::midiExport::exportMidiFile(score, choices, path);
    std::vector<std::pair<std::int64_t, std::int64_t>> notes;
    const Json file = tesk::testing::readWithMido(path);
    for (const Json& track : file.at("tracks")) {
        for (const Json& message : tesk::testing::midoMessages(track, "note_on")) {
            if (message.at("velocity").get<int>() > 0)
                notes.emplace_back(message.at("tick").get<std::int64_t>(), message.at("note").get<std::int64_t>());
        }
    }
    return notes;
}

const std::vector<WrittenFile>& writtenFiles()
{
    static const std::vector<WrittenFile> files = {
        // Version 3 keeps an artificial harmonic without its pitch: touched 12 frets above the A fretted at 5 on the
        // low E, it sounds the A an octave up (E 40 + 5 + 12).
        {"gp3/Harmonics.gp3", 0, true,
         {{0, 45, 960, "note"}, {960, 57, 960, "harmonic"}, {1920, 57, 960, "harmonic"}, {2880, 57, 960, "harmonic"}}},
        // The version 3 copy of gp5/harmonics.gp5: after the natural harmonic at fret 2 of the G string, the
        // artificial ones over the A fretted there sound its octave (G 55 + 2 + 12), as the version 5 file's do.
        {"gp3/harmonics.gp3", 0, true, {{960, 69, 960, "harmonic"}, {1920, 69, 960, "harmonic"}}},
        // "Whammy Pedal": artificial harmonics an octave over the fretted C sharps and B (bar 17 on).
        {"gp/faulty.gp", 1, true, {{64320, 73, 960, "harmonic"}, {65280, 85, 1920, "harmonic"}}},
        // Natural at fret 2.4 of the open G (three octaves up); artificial, tapped (12 frets above), semi and
        // pinch over the fretted A, the pinch as a fifth beat of the overfull first bar.
        {"gp/harmonics.gp", 0, true,
         {{0, 91, 960, "harmonic"}, {960, 69, 960, "harmonic"}, {1920, 69, 960, "harmonic"},
          {2880, 69, 960, "harmonic"}, {3840, 69, 960, "harmonic"}}},
        // A thirty-second grace B flat before the A, then a sixteenth grace A sliding into the A. The file starts
        // at its first beat, with no room before it, so the first grace is played on that beat and its A waits. The
        // second grace, on the A's own fret, has nowhere to slide: its attack is the A's.
        {"gp3/grace.gp3", 0, true,
         {{0, 58, 120, "grace", 0}, {0, 57, 960, "note", 120}, {960, 57, 240, "grace slide", 720}, {960, 57, 960, "note", 720}}},
        {"gp4/grace.gp4", 0, true,
         {{0, 58, 120, "grace", 0}, {0, 57, 960, "note", 120}, {960, 57, 240, "grace slide", 720}, {960, 57, 960, "note", 720}}},
        {"gp5/grace.gp5", 0, true,
         {{0, 58, 120, "grace", 0}, {0, 57, 960, "note", 120}, {960, 57, 240, "grace slide", 720}, {960, 57, 960, "note", 720}}},
        // Ride choke, crash, side stick, side stick; snare, both kicks, side stick; snare, clap, snare, low floor tom.
        {"gp/drum-tabs.gp", 0, true,
         {{0, 59, 960, "drum"}, {960, 49, 960, "drum"}, {1920, 40, 960, "drum"}, {2880, 37, 960, "drum"},
          {3840, 38, 960, "drum"}, {4800, 35, 960, "drum"}, {5760, 36, 960, "drum"}, {6720, 37, 960, "drum"},
          {7680, 38, 960, "drum"}, {8640, 39, 960, "drum"}, {9600, 40, 960, "drum"}, {10560, 41, 960, "drum"}}},
        // A pickup of two quarters leads straight into the second bar.
        {"gp/anacrusis.gp", 0, true,
         {{0, 67, 960, "note"}, {960, 67, 960, "note"}, {1920, 65, 960, "note"}, {2880, 66, 960, "note"}}},
        // Bar 2 carries a simile sign: it plays bar 1's four quarters again.
        {"gp/simile-mark.gp", 0, true,
         {{0, 46, 960, "note"}, {3840, 46, 960, "note"}, {4800, 47, 960, "note"}, {5760, 48, 960, "note"},
          {6720, 49, 960, "note"}}},
        // Of two grace notes in a row the one next to its note is kept, moved to the note's string where it is not
        // on it (the grace F of the B string before the open high E is fretted 1 on the E string). The first two
        // graces are on the beat, the third, before a sixteenth D, before it.
        {"gp/grace-notes-alignment.gp", 1, true,
         {{0, 62, 120, "grace", 0}, {0, 62, 960, "note", 120}, {1920, 65, 120, "grace", 1920},
          {1920, 64, 960, "note", 2040}, {2880, 71, 120, "grace", 2760}, {2880, 74, 240, "note", 2880}}},
    };
    return files;
}

}

TEST(WrittenNotesCorpus, PageExportAndSaveHoldTheNotesOfThePage)
{
    const QString root = corpusFolder();
    ASSERT_TRUE(QDir(root).exists()) << "corpus folder " << root.toStdString() << " not found; set TESK_CORPUS";
    QTemporaryDir folder;
    for (const WrittenFile& file : writtenFiles()) {
        SCOPED_TRACE(file.file);
        const tesk::Score score = tesk::gp::readScore(QDir(root).filePath(QString::fromUtf8(file.file)));
        const std::vector<WrittenNote> page = pageNotes(score, file.track);
        for (const WrittenNote& expected : file.notes)
            EXPECT_NE(std::find(page.begin(), page.end(), expected), page.end()) << "page lacks " << expected;

        const auto exported = exportedNotes(score, file.track, folder.filePath(QStringLiteral("written.mid")));
        for (const WrittenNote& expected : file.notes) {
            const std::pair<std::int64_t, std::int64_t> heard{expected.heardAt(), expected.pitch};
            EXPECT_NE(std::find(exported.begin(), exported.end(), heard), exported.end())
                << "exported file lacks " << expected << " at tick " << heard.first;
        }

        const QString saved = folder.filePath(QStringLiteral("written.gp5"));
        try {
            tesk::gp::saveFile(score.document, saved, {}, nullptr);
        } catch (const std::exception& error) {
            EXPECT_FALSE(file.saves) << error.what();
            continue;
        }
        EXPECT_TRUE(file.saves) << "saved although the file holds what GP5 cannot";
        const tesk::Score reread = tesk::gp::readScore(saved);
        EXPECT_EQ(pageNotes(reread, file.track), page);
        const auto exportedAgain = exportedNotes(reread, file.track, folder.filePath(QStringLiteral("saved.mid")));
        for (const WrittenNote& expected : file.notes)
            EXPECT_NE(std::find(exportedAgain.begin(), exportedAgain.end(), std::pair{expected.heardAt(), expected.pitch}),
                      exportedAgain.end())
                << "file exported from the saved score lacks " << expected;
    }
}

// "Fade To Black", track 3, bar 21, fifth beat: the file holds the high E at fret 14 and, on the B string, a note
// record with neither type nor fret that carries a dead grace note (fret -1). Saved as ".gp5", the grace is stored
// as a dead grace of fret 0 (grace flag 0x01 after its fret, dynamic, transition and duration bytes) and reads back
// dead; the beat still sounds the E 64 + 14 alone, and the B string nothing, in the file exported from the saved score.
TEST(WrittenNotesCorpus, DeadGraceOfAVersionFourFileSavesAsADeadGrace)
{
    const QString source = QDir(corpusFolder()).filePath(QStringLiteral("gp4/fade-to-black.gp4"));
    ASSERT_TRUE(QFileInfo::exists(source)) << source.toStdString() << " not found; set TESK_CORPUS";
    QTemporaryDir folder;
    const QString saved = folder.filePath(QStringLiteral("fade.gp5"));
    tesk::gp::saveFile(tesk::gp::readFile(source), saved, {}, nullptr);

    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Effect flags (grace, nothing else), fret 0, dynamic 6 (velocity 95), no transition, a thirty-second, dead.
    EXPECT_EQ(bytes.count(QByteArray::fromHex("10000006000201")), 1);

    const tesk::Score score = tesk::gp::readScore(saved);
    const tesk::Beat& beat = score.tracks.at(2).measures.at(20).beats.at(4);
    ASSERT_EQ(beat.notes.size(), 2u);
    const tesk::Note& carrier = beat.notes[0].string == 2 ? beat.notes[0] : beat.notes[1];
    ASSERT_TRUE(carrier.grace.has_value());
    EXPECT_TRUE(carrier.grace->isDead);
    EXPECT_EQ(carrier.grace->fret, 0);

    const std::int64_t onset = std::int64_t(beat.start) - 960;
    std::vector<std::int64_t> heard;
    for (const auto& [tick, key] : exportedNotes(score, 2, folder.filePath(QStringLiteral("fade.mid"))))
        if (tick >= onset - 240 && tick < onset + 240)
            heard.push_back(key);
    EXPECT_EQ(heard, std::vector<std::int64_t>{78});
}
