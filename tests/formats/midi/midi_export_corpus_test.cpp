// Every real-world score exports (or is refused with its message), and what is written is what playback plays.
#include "formats/gp/read_score.h"
#include "formats/midi/export_tracks.h"
#include "formats/midi/midi_export.h"
#include "model/score.h"
#include "playback/midi_message.h"
#include "playback/sequence_assembly.h"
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

#include <iostream>
#include <memory>

namespace {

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
    tesk::midiExport::strikeSharedKeysAgain(sequence.events);
    std::size_t count = 0;
    for (const PlaybackEvent& event : sequence.events)
        if ((tesk::midiMessage::status(event.message) & 0xF0) == 0x90 && tesk::midiMessage::data2(event.message) > 0)
            ++count;
    return count;
}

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
    QTemporaryDir folder;
    std::vector<Exported> exported;
    int refused = 0;
    QDirIterator files(root, {"*.gp3", "*.gp4", "*.gp5", "*.gpx", "*.gp"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString name = QDir(root).relativeFilePath(path);
        std::unique_ptr<tesk::Score> score;
        try {
            score = std::make_unique<tesk::Score>(tesk::gp::readFile(path));
        } catch (const std::exception&) {
            continue; // refused on opening, which the reader's own tests cover
        }
        const tesk::Json before = score->document;
        tesk::midiExport::ExportChoices choices;
        choices.trackOptions.resize(score->tracks.size());
        choices.includedTracks.assign(score->tracks.size(), true);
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
        tesk::midiExport::exportMidiFile(*score, choices, again);
        EXPECT_EQ(fileHash(target), fileHash(again)) << name.toStdString() << ": a second export is identical";
        QFile::remove(again);
        EXPECT_EQ(score->document, before) << name.toStdString() << ": the score is left as it was";
        exported.push_back({name, target, soundingNoteOns(tesk::buildPlaybackSequence(*score, 0))});
    }
    ASSERT_FALSE(exported.empty());

    QStringList paths;
    for (const Exported& file : exported)
        paths << file.midi;
    const tesk::Json summaries = tesk::testing::summarizeWithMido(paths);
    ASSERT_EQ(summaries.size(), exported.size());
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
