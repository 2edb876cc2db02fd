// Every real-world score exports (or is refused with its message), and what is written is what playback plays.
#include "formats/gp/read_score.h"
#include "formats/midi/export_tracks.h"
#include "formats/midi/midi_export.h"
#include "model/score.h"
#include "playback/midi_message.h"
#include "playback/sequence_assembly.h"
#include "tests/common/child_program.h"
#include "tests/common/corpus_folder.h"
#include "tests/common/mido_reader.h"
#include "tests/common/rendered_sound.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <iostream>
#include <memory>

namespace {

// Gives the SHA-256 of the whole file, so two exports can be compared byte for byte without
// holding both. A file that cannot be opened gives an empty array instead of a hash.
QByteArray fileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The attacks playback sends: tracks sharing a channel that strike one key together strike it once.
std::size_t soundingNoteOns(PlaybackSequence sequence)
{
    // The sequence is taken by value because this call edits the events in place. It has to come
    // before the count, so that strikes sharing a channel and key are already settled when the
    // note-ons are tallied.
    tesk::midiExport::strikeSharedKeysAgain(sequence.events);
    std::size_t count = 0;
    // Masking with 0xF0 drops the channel from the status byte, so 0x90 and 0x93 both count as
    // note-ons. A note-on with velocity 0 means note-off in MIDI and is not an attack.
    for (const PlaybackEvent& event : sequence.events)
        if ((tesk::midiMessage::status(event.message) & 0xF0) == 0x90 && tesk::midiMessage::data2(event.message) > 0)
            ++count;
    return count;
}

// One successful export: the path relative to the corpus for failure messages, the written file,
// and the attacks playback would send. Its index in the list later picks the matching mido
// summary.
struct Exported {
    QString name;
    QString midi;
    std::size_t noteOns = 0;
};

}

TEST(MidiExportCorpus, EveryScoreExportsWhatItPlaysOrIsRefusedWithItsMessage)
{
    const QString root = corpusFolder();
    ASSERT_TRUE(QDir(root).exists()) << "corpus folder " << root.toStdString() << " not found; set TESK_CORPUS";
    // The folder and its files are deleted when this object goes out of scope, so it has to
    // outlive the mido and synthesizer runs at the end of the test.
    QTemporaryDir folder;
    std::vector<Exported> exported;
    int refused = 0;
    QDirIterator files(root, {"*.gp3", "*.gp4", "*.gp5", "*.gpx", "*.gp"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString name = QDir(root).relativeFilePath(path);
        // The pointer lets the score be built inside the try block and still be used after it.
        std::unique_ptr<tesk::Score> score;
        try {
            score = std::make_unique<tesk::Score>(tesk::gp::readFile(path));
        } catch (const std::exception&) {
            continue; // refused on opening, which the reader's own tests cover
        }
        // A copy taken before the first export, compared only after both exports have run, so a
        // change made by either one shows up.
        const tesk::Json before = score->document;
        tesk::midiExport::ExportChoices choices;
        choices.trackOptions.resize(score->tracks.size());
        choices.includedTracks.assign(score->tracks.size(), true);
        // Each score that gets this far raises exactly one of the two counts, so no number is used
        // twice: after 3 exports and 1 refusal the next file is 4.mid. The check that a refused
        // export left no file relies on this, as an earlier score's file can never be in the way.
        const QString target = folder.filePath(QString::number(exported.size() + std::size_t(refused)) + QStringLiteral(".mid"));
        try {
            tesk::midiExport::exportMidiFile(*score, choices, target);
        } catch (const std::exception& error) {
            ++refused;
            EXPECT_FALSE(std::string(error.what()).empty()) << name.toStdString();
            EXPECT_FALSE(QFile::exists(target)) << name.toStdString() << ": a refused export writes nothing";
            std::cout << "refused " << name.toStdString() << ": " << error.what() << '\n';
            continue;
        }
        const QString again = target + QStringLiteral(".again.mid");
        // This call stands outside the try block on purpose: the same score and choices have just
        // been accepted, so an exception here is a test failure and not a refusal.
        tesk::midiExport::exportMidiFile(*score, choices, again);
        EXPECT_EQ(fileHash(target), fileHash(again)) << name.toStdString() << ": a second export is identical";
        QFile::remove(again);
        EXPECT_EQ(score->document, before) << name.toStdString() << ": the score is left as it was";
        exported.push_back({name, target, soundingNoteOns(tesk::buildPlaybackSequence(*score, 0))});
    }
    // With no exports the loops below would check nothing, and the pointer to the loudest score
    // would still be null when it is dereferenced.
    ASSERT_FALSE(exported.empty());

    QStringList paths;
    for (const Exported& file : exported)
        paths << file.midi;
    // All files go to mido in one call, in the order of the exported list, so summary i describes
    // export i. The size check that follows guards that indexing.
    const tesk::Json summaries = tesk::testing::summarizeWithMido(paths);
    ASSERT_EQ(summaries.size(), exported.size());
    // Ends up at the export with the most note-ons, the first one on a tie. It points into the
    // vector, which must not grow from here on.
    const Exported* loudest = nullptr;
    for (std::size_t i = 0; i < exported.size(); ++i) {
        const tesk::Json& summary = summaries[i];
        const std::string name = exported[i].name.toStdString();
        EXPECT_EQ(summary["type"], 1) << name;
        EXPECT_EQ(summary["ticks_per_beat"], 960) << name;
        EXPECT_EQ(summary["note_ons"].get<std::size_t>(), exported[i].noteOns) << name;
        if (loudest == nullptr || exported[i].noteOns > loudest->noteOns)
            loudest = &exported[i];
    }
    std::cout << exported.size() << " scores exported, " << refused << " refused\n";

    const QString wav = folder.filePath(QStringLiteral("corpus.wav"));
    ASSERT_TRUE(tesk::testing::renderWithFluidSynth(loudest->midi, wav)) << loudest->name.toStdString();
    const auto loudness = tesk::testing::wavLoudness(wav);
    ASSERT_TRUE(loudness.has_value());
    EXPECT_GT(*loudness, 0.005) << loudest->name.toStdString();
}

namespace {

// Per file, per track chunk after the conductor: [note-ons, note-ons above key 115].
constexpr const char* midoTrackCounts = R"(
import sys, json, mido
counts = []
for path in sys.argv[1:]:
    midi = mido.MidiFile(path)
    tracks = []
    for track in midi.tracks[1:]:
        ons = [m.note for m in track if m.type == "note_on" and m.velocity > 0]
        tracks.append([len(ons), sum(1 for note in ons if note > 115)])
    counts.append(tracks)
print(json.dumps(counts))
)";

// Whether a pitched track holds a pinch harmonic that sounds above key 115: the string's open pitch plus the
// larger of fret and capo, an octave up.
bool holdsHighPinchHarmonic(const tesk::Track& track)
{
    // Strings count from 1, so the range test must come before the tuning lookup. With an open
    // pitch of 64 and no capo, fret 39 gives 64 + 39 + 12 = 115 and does not qualify, while fret
    // 40 gives 116 and does.
    for (const tesk::Measure& bar : track.measures)
        for (const tesk::Beat& beat : bar.beats)
            for (const tesk::Note& note : beat.notes)
                if (note.harmonicType == 4 && note.string >= 1 && note.string <= int(track.tuning.size()) &&
                    track.tuning[std::size_t(note.string - 1)] + std::max(track.offset, note.fret) + 12 > 115)
                    return true;
    return false;
}

// Both flag lists hold one entry per track in score order, so entry t belongs to the t-th track
// chunk after the conductor.
struct PairedExport {
    std::string name;
    std::vector<bool> pitched;
    std::vector<bool> highPinch;
};

}

TEST(MidiExportCorpus, RivareStrikesAsManyNotesOnEveryPitchedTrackAsThePlainExport)
{
    // The Rivare column voices a track's notes for a sample library and raises them an octave; it strikes the notes
    // the plain export strikes, one for one, except that a key above 127 does not exist: the notes the plain file
    // strikes above key 115 are left out. A pinch harmonic is voiced from its written pitch an octave up, the key it
    // sounds at in the plain file, so none of those is left out: a track holding a pinch harmonic above key 115
    // strikes between the two counts.
    const QString root = corpusFolder();
    ASSERT_TRUE(QDir(root).exists()) << "corpus folder " << root.toStdString() << " not found; set TESK_CORPUS";
    QTemporaryDir folder;
    std::vector<PairedExport> exports;
    QStringList paths;
    QDirIterator files(root, {"*.gp3", "*.gp4", "*.gp5", "*.gpx", "*.gp"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        std::unique_ptr<tesk::Score> score;
        try {
            score = std::make_unique<tesk::Score>(tesk::gp::readFile(path));
        } catch (const std::exception&) {
            continue;
        }
        PairedExport paired{QDir(root).relativeFilePath(path).toStdString(), {}, {}};
        tesk::midiExport::ExportChoices choices;
        choices.trackOptions.resize(score->tracks.size());
        choices.includedTracks.assign(score->tracks.size(), true);
        for (const tesk::Track& track : score->tracks) {
            paired.pitched.push_back(!track.isPercussionTrack);
            paired.highPinch.push_back(!track.isPercussionTrack && holdsHighPinchHarmonic(track));
        }
        // A refused score adds nothing to the list, so the next score takes over its number; paths
        // are recorded only once both files are written.
        const QString base = folder.filePath(QString::number(exports.size()));
        try {
            tesk::midiExport::exportMidiFile(*score, choices, base + QStringLiteral(".plain.mid"));
        } catch (const std::exception&) {
            continue; // refused, with its message, as the test above checks
        }
        // The choices of the plain export are reused with just this flag changed, so any
        // difference in the counts comes from the voicing. Drum tracks keep it off.
        for (std::size_t t = 0; t < score->tracks.size(); ++t)
            choices.trackOptions[t].rivare = paired.pitched[t];
        tesk::midiExport::exportMidiFile(*score, choices, base + QStringLiteral(".rivare.mid"));
        // The plain file goes first and the voiced one second, which puts score i at positions 2i
        // and 2i + 1 of the counts.
        paths << base + QStringLiteral(".plain.mid") << base + QStringLiteral(".rivare.mid");
        exports.push_back(std::move(paired));
    }
    ASSERT_FALSE(exports.empty());

    // Python puts "-c" in argv[0], so the script finds the paths from argv[1] on, and its output
    // keeps their order.
    const tesk::testing::ChildRun python = tesk::testing::runChildProgram(
        QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(midoTrackCounts)} + paths,
        600000);
    ASSERT_TRUE(python.succeeded()) << python.error.toStdString();
    const tesk::Json counts = tesk::Json::parse(python.out.toStdString());
    ASSERT_EQ(counts.size(), 2 * exports.size());
    std::size_t tracks = 0;
    std::size_t highPinchTracks = 0;
    for (std::size_t i = 0; i < exports.size(); ++i) {
        const PairedExport& paired = exports[i];
        const tesk::Json& plain = counts[2 * i];
        const tesk::Json& rivare = counts[2 * i + 1];
        // Every track is included, so each needs a chunk of its own; otherwise index t would
        // compare different tracks.
        ASSERT_EQ(plain.size(), paired.pitched.size()) << paired.name;
        ASSERT_EQ(rivare.size(), paired.pitched.size()) << paired.name;
        for (std::size_t t = 0; t < paired.pitched.size(); ++t) {
            ++tracks;
            const int struck = plain[t][0];
            const int high = plain[t][1];
            const int voiced = rivare[t][0];
            const std::string where = paired.name + ", track " + std::to_string(t + 1);
            if (!paired.pitched[t]) {
                EXPECT_EQ(voiced, struck) << where << ": a drum track is never voiced";
            } else if (paired.highPinch[t]) {
                ++highPinchTracks;
                // With 100 notes struck and 4 of them above key 115, anything from 96 to 100
                // passes, because the counts do not tell which of the 4 are pinch harmonics.
                EXPECT_GE(voiced, struck - high) << where;
                EXPECT_LE(voiced, struck) << where;
            } else {
                // Key 115 raised by 12 lands on 127, the top MIDI key, and is kept; 116 would need
                // 128. With 100 struck and 4 high, exactly 96 must remain.
                EXPECT_EQ(voiced, struck - high) << where << " (" << high << " notes above key 115)";
            }
        }
    }
    std::cout << exports.size() << " scores, " << tracks << " tracks, " << highPinchTracks
              << " with a pinch harmonic above key 115\n";
}
