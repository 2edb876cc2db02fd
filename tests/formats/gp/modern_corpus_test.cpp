// Every real version 6-8 score of the corpus opens into a valid score, saves as a verified ".gp5" and reopens
// to the same song; the few files the importer refuses by design must be refused with their own reason.
#include "formats/gp/gp5_save.h"
#include "formats/gp/modern_import.h"
#include "formats/gp/read_score.h"
#include "model/score.h"
#include "tests/common/corpus_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace tesk;

namespace {

// Files of the shipped corpus whose refusal the importer's rules demand.
const std::map<std::string, std::string>& expectedRefusals()
{
    static const std::map<std::string, std::string> refusals = {
        {"gp/bank-change.gp", "A GPIF instrument change falls between beats and cannot yet be imported faithfully"},
        {"gp/tempo.gp", "A GPIF tempo event has no beat to attach to"},
        {"gp/grace-notes-advanced.gp", "Unattached GPIF grace note"},
        {"gp/multivoice-rhythm.gp", "This GPIF instrument requires more than two independent voices"},
        {"gp/notation-legend.gp", "This GPIF instrument requires more than two independent voices"},
    };
    return refusals;
}

// Files that open but that the ".gp5" save refuses: a tempo change between beats waits for the user to confirm
// it; GP5 has no room for the tuplets, a tie onto another fret, one MIDI channel holding two instruments, or
// drum sounds from 100 up that these files use.
const std::map<std::string, std::string>& expectedSaveRefusals()
{
    static const std::string betweenBeats = "An imported Mix Table event occurs between beats";
    static const std::string tuplet = "Unsupported tuplet";
    static const std::string mismatch = "Unable to save GP5 file. The saved data did not match the current score.";
    static const std::map<std::string, std::string> refusals = {
        {"gpx/full-song.gpx", betweenBeats},      {"gp/beat-tempo-change.gp", betweenBeats},
        {"gp/dead-slap.gp", tuplet},              {"gp/numbered.gp", tuplet},
        {"gp/slash.gp", tuplet},                  {"gp/tuplets-advanced.gp", tuplet},
        {"gp/bends-advanced.gp", mismatch},       {"gp/brackets-braces-none.gp", mismatch},
        {"gp/brackets-braces-similar.gp", mismatch}, {"gp/brackets-braces-staves.gp", mismatch},
        {"gp/faulty.gp", mismatch},               {"gp/drum-tabs.gp", mismatch},
        {"gp/percussion.gp", mismatch},
    };
    return refusals;
}

struct SongShape {
    std::string title;
    std::size_t bars = 0;
    std::vector<std::string> tracks;
    std::vector<std::size_t> notes;

    bool operator==(const SongShape&) const = default;
};

SongShape shapeOf(const Json& document)
{
    SongShape shape;
    const Json& song = document["song"];
    shape.title = song["title"].get<std::string>();
    shape.bars = song["measureHeaders"].size();
    for (const Json& track : song["tracks"]) {
        shape.tracks.push_back(track["name"].get<std::string>());
        std::size_t notes = 0;
        for (const Json& measure : track["measures"])
            for (const Json& voice : measure["voices"])
                for (const Json& beat : voice["beats"])
                    notes += beat["notes"].size();
        shape.notes.push_back(notes);
    }
    return shape;
}

}

TEST(ModernCorpus, EveryScoreOpensValidatesAndSurvivesAVerifiedSave)
{
    const QDir corpus(corpusFolder());
    if (!corpus.exists(QStringLiteral("gpx")) && !corpus.exists(QStringLiteral("gp")))
        GTEST_SKIP() << "No version 6-8 corpus at " << corpus.path().toStdString() << " (set TESK_CORPUS)";
    QTemporaryDir saves;
    ASSERT_TRUE(saves.isValid());
    int opened = 0;
    for (const QString& folder : {QStringLiteral("gpx"), QStringLiteral("gp")}) {
        const QDir dir(corpus.filePath(folder));
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            const std::string key = (folder + "/" + name).toStdString();
            SCOPED_TRACE(key);
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            const auto refusal = expectedRefusals().find(key);
            Json document;
            try {
                document = gp::decodeModern(bytes);
            } catch (const std::exception& e) {
                EXPECT_TRUE(refusal != expectedRefusals().end() && refusal->second == e.what()) << e.what();
                continue;
            }
            EXPECT_TRUE(refusal == expectedRefusals().end()) << "opened although refused before";
            ++opened;
            const SongShape shape = shapeOf(document);
            ASSERT_NO_THROW(Score{Json(document)});
            const QString saved = saves.filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".gp5"));
            const auto saveRefusal = expectedSaveRefusals().find(key);
            try {
                gp::saveFile(document, saved, QString(), nullptr);
                EXPECT_TRUE(saveRefusal == expectedSaveRefusals().end()) << "saved although refused before";
                const Json reopened = gp::readFile(saved);
                EXPECT_EQ(shapeOf(reopened), shape);
                EXPECT_NO_THROW(Score{Json(reopened)});
            } catch (const std::exception& e) {
                const std::string message = e.what();
                EXPECT_TRUE(saveRefusal != expectedSaveRefusals().end() && message.rfind(saveRefusal->second, 0) == 0)
                    << "save failed: " << message;
            }
        }
    }
    EXPECT_GT(opened, 0);
}
