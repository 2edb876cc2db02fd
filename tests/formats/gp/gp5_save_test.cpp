#include "formats/gp/gp5_save.h"

#include "formats/gp/gp5_encoder.h"
#include "formats/gp/read_score.h"
#include "formats/gp/save_destination.h"
#include "formats/gp/save_normalized_song.h"
#include "formats/gp/save_test_scores.h"
#include "model/between_beats.h"
#include "tests/formats/gp/scratch_folder.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <functional>
#include <stdexcept>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace tesk::gp {
namespace {

using testing::SaveScoreBuilder;

std::string sha256Of(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

Json smallScore()
{
    SaveScoreBuilder builder;
    builder.song()["title"] = "Small";
    builder.bars(2).beat(0, 0, 0, {{1, 0}, {2, 1}, {3, 0}}).beat(0, 0, 0, {{6, 3}}).beat(0, 0, 0, {}).beat(0, 0, 0, {{2, 5}});
    builder.beat(0, 1, 0, {{4, 2}});
    return builder.build();
}

class Gp5Save : public testing::ScratchFolder {
public:
    // A source file written by our encoder with one extra byte after the last bar, so that its bytes
    // differ from a fresh encode, and the document read from it.
    Json openedSource(const QString& name) const
    {
        writeFile(name, encode(smallScore()) + QByteArray("!"));
        return readFile(path(name));
    }

    // The message of a refused save, "" when it succeeds.
    std::string refusal(const Json& document, const QString& destination, const QString& source, SaveFailure* location = nullptr)
    {
        try {
            saveFile(document, destination, source, location);
        } catch (const std::exception& error) {
            return error.what();
        }
        return {};
    }
};

TEST_F(Gp5Save, NewScoreIsEncodedVerifiedAndReadsBack)
{
    const Json document = smallScore();
    SaveFailure location = {{"stale", true}};
    const SaveReport report = saveFile(document, path("new.gp5"), {}, &location);
    const QByteArray written = contents("new.gp5");
    EXPECT_EQ(report.at("method"), "native-gp5-writer");
    EXPECT_EQ(report.at("bytes"), written.size());
    EXPECT_EQ(report.at("sha256"), sha256Of(written));
    EXPECT_EQ(report.at("verified"), true);
    EXPECT_EQ(report.at("version"), Json::array({5, 1, 0}));
    EXPECT_EQ(report.size(), 5u);
    EXPECT_EQ(location, Json::object());
    EXPECT_EQ(normalizedSong(readFile(path("new.gp5"))), normalizedSong(document));
    EXPECT_EQ(entries(), QStringList({"new.gp5"}));
}

TEST_F(Gp5Save, VersionTupleChoosesTheWrittenVersion)
{
    Json document = smallScore();
    // Version 5.00 files hold no master effect: the score keeps the one a 5.00 file reads as.
    document["song"]["masterEffect"] = editing::defaults().at("RSEMasterEffect");
    document["song"]["versionTuple"] = Json::array({5, 0, 0});
    EXPECT_EQ(saveFile(document, path("old.gp5"), {}, nullptr).at("version"), Json::array({5, 0, 0}));
    document["song"]["versionTuple"] = Json::array({4, 0, 6});
    EXPECT_EQ(saveFile(document, path("new.gp5"), {}, nullptr).at("version"), Json::array({5, 1, 0}));
}

// A score read from a version 5.00 file, given a hidden tempo as the Mix Table or the Tempo dialog gives it, saves as
// 5.10, the one version that keeps it, and reopens with the tempo hidden; unedited it stays the same 5.00 file.
TEST_F(Gp5Save, AVersion500ScoreGivenAHiddenTempoSavesAsVersion510)
{
    // Each GP5 file begins with the length of its version text, then the text.
    const QByteArray version500 = QByteArray(1, 24) + "FICHIER RIVARE PRO v5.00";
    const QByteArray version510 = QByteArray(1, 24) + "FICHIER RIVARE PRO v5.10";
    Json old = smallScore();
    old["song"]["masterEffect"] = editing::defaults().at("RSEMasterEffect");
    old["song"]["versionTuple"] = Json::array({5, 0, 0});
    writeFile("old.gp5", encode(old));
    ASSERT_TRUE(contents("old.gp5").startsWith(version500));
    const Json opened = readFile(path("old.gp5"));

    EXPECT_EQ(saveFile(opened, path("unedited.gp5"), {}, nullptr).at("version"), Json::array({5, 0, 0}));
    EXPECT_EQ(contents("unedited.gp5"), contents("old.gp5"));

    struct Case {
        const char* name;
        std::function<void(Json& song)> hide;
        const char* flag; // where the song keeps it hidden
    } const cases[] = {
        {"a Mix Table change on bar 1, beat 4",
         [](Json& song) {
             Json change = editing::defaults().at("MixTableChange");
             change["tempo"] = editing::defaults().at("MixTableItem");
             change["tempo"]["value"] = 80;
             change["hideTempo"] = true;
             song["tracks"][0]["measures"][0]["voices"][0]["beats"][3]["effect"]["mixTableChange"] = change;
         },
         "/tracks/0/measures/0/voices/0/beats/3/effect/mixTableChange/hideTempo"},
        {"the starting tempo", [](Json& song) { song["hideTempo"] = true; }, "/hideTempo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json document = opened;
        c.hide(document["song"]);
        SaveFailure location;
        const SaveReport report = saveFile(document, path("saved.gp5"), path("old.gp5"), &location);
        EXPECT_EQ(report.at("method"), "native-gp5-writer");
        EXPECT_EQ(report.at("version"), Json::array({5, 1, 0}));
        EXPECT_EQ(location, Json::object());
        EXPECT_TRUE(contents("saved.gp5").startsWith(version510));
        const Json reopened = readFile(path("saved.gp5"));
        EXPECT_EQ(reopened.at("sourceVersion"), "FICHIER RIVARE PRO v5.10");
        EXPECT_EQ(reopened.at("song").at(Json::json_pointer(c.flag)), true);
        EXPECT_TRUE(sameNormalizedSong(reopened.at("song"), document.at("song")));
    }
}

TEST_F(Gp5Save, ScoreOfAnOlderVersionSavesWithTheValuesGp5Stores)
{
    // As read from a version 3 or 4 file: no clef transposition, mix-table changes without wah.
    SaveScoreBuilder builder;
    builder.song()["masterEffect"] = editing::defaults().at("RSEMasterEffect");
    builder.song()["versionTuple"] = Json::array({4, 0, 6});
    builder.track("Bass", {43, 38, 33, 28}).beat(0, 0, 0, {{1, 2}}).beat(1, 0, 0, {{4, 0}});
    for (Json& track : builder.song()["tracks"]) {
        track["clefTranspose"] = nullptr;
        track["clefTransposeSecondary"] = nullptr;
    }
    Json change = editing::defaults().at("MixTableChange");
    change["volume"] = editing::defaults().at("MixTableItem");
    builder.beatAt(0, 0, 0, 0)["effect"]["mixTableChange"] = change;
    const Json document = builder.build();
    EXPECT_EQ(saveFile(document, path("converted.gp5"), {}, nullptr).at("version"), Json::array({5, 1, 0}));
    const Json reopened = readFile(path("converted.gp5"));
    EXPECT_EQ(reopened["song"]["tracks"][1]["clefTranspose"], 12);
    EXPECT_TRUE(sameNormalizedSong(reopened["song"], document["song"]));
}

TEST_F(Gp5Save, OnlyGp5DestinationsInAnyCase)
{
    EXPECT_EQ(refusal(smallScore(), path("score.GP5"), {}), "");
    EXPECT_EQ(refusal(smallScore(), path("score.gp4"), {}), "Scores can only be saved as .gp5 files");
    EXPECT_EQ(refusal(smallScore(), path("score"), {}), "Scores can only be saved as .gp5 files");
    EXPECT_EQ(entries(), QStringList({"score.GP5"}));

    // The pitch check comes first, even for a destination that is refused anyway.
    SaveScoreBuilder high;
    high.beat(0, 0, 0, {{1, 64}});
    SaveFailure location;
    EXPECT_EQ(refusal(high.build(), path("score.gp4"), {}, &location).rfind("Track 1 (Rivare), bar 1, voice 1, beat 1, string 1: fret 64", 0), 0u);
    EXPECT_EQ(location, Json({{"track", 0}, {"bar", 0}, {"voice", 0}, {"beat", 0}, {"string", 1}}));
}

TEST_F(Gp5Save, UnchangedScoreKeepsTheSourceBytes)
{
    const Json document = openedSource("score.gp5");
    const QByteArray before = contents("score.gp5");
    const SaveReport report = saveFile(document, path("score.gp5"), path("score.gp5"), nullptr);
    EXPECT_EQ(report.at("method"), "original-bytes");
    EXPECT_EQ(report.at("sha256"), document.at("sourceSha256"));
    EXPECT_EQ(report.at("sha256"), sha256Of(contents("score.gp5")));
    EXPECT_EQ(contents("score.gp5"), before);

    // The same holds under a new name, and when only the order of notes or slides differs.
    Json reordered = document;
    Json& notes = reordered["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"];
    std::swap(notes[0], notes[2]);
    EXPECT_EQ(saveFile(reordered, path("copy.gp5"), path("score.gp5"), nullptr).at("method"), "original-bytes");
    EXPECT_EQ(contents("copy.gp5"), before);
}

TEST_F(Gp5Save, EditedScoreIsEncodedAfresh)
{
    Json document = openedSource("score.gp5");
    document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"][0]["value"] = 7;
    const SaveReport report = saveFile(document, path("score.gp5"), path("score.gp5"), nullptr);
    EXPECT_EQ(report.at("method"), "native-gp5-writer");
    EXPECT_EQ(report.at("sha256"), sha256Of(contents("score.gp5")));
    EXPECT_EQ(normalizedSong(readFile(path("score.gp5"))), normalizedSong(document));

    // The next save compares against the file just written, as the window stores the report.
    document["sourceSha256"] = report.at("sha256");
    document["song"]["versionTuple"] = report.at("version");
    EXPECT_EQ(saveFile(document, path("score.gp5"), path("score.gp5"), nullptr).at("method"), "original-bytes");
}

// Some programs write UTF-8 into the format's Windows-1252 texts. Such a text reads as the writer meant it, an
// unchanged score keeps those bytes, and an edited one writes the text in the format's own encoding.
TEST_F(Gp5Save, Utf8TextOfASourceReadsAsMeantAndSavesFaithfully)
{
    Json score = smallScore();
    score["song"]["tab"] = "Marcelo D\xC3\xAD" "az";
    const auto prefixed = [](const QByteArray& text) {
        QByteArray field;
        const int length = int(text.size());
        for (const int byte : {length + 1, 0, 0, 0, length})
            field.append(char(byte));
        return field + text;
    };
    const QByteArray codePage = prefixed(QByteArray("Marcelo D\xED" "az"));
    const QByteArray utf8 = prefixed(QByteArray("Marcelo D\xC3\xAD" "az"));
    QByteArray bytes = encode(score);
    ASSERT_EQ(bytes.count(codePage), 1);
    bytes.replace(codePage, utf8);
    writeFile("utf8.gp5", bytes);

    Json document = readFile(path("utf8.gp5"));
    EXPECT_EQ(document.at("song").at("tab"), "Marcelo D\xC3\xAD" "az");

    const SaveReport unchanged = saveFile(document, path("copy.gp5"), path("utf8.gp5"), nullptr);
    EXPECT_EQ(unchanged.at("method"), "original-bytes");
    EXPECT_EQ(contents("copy.gp5"), bytes);

    document["song"]["tracks"][0]["measures"][0]["voices"][0]["beats"][0]["notes"][0]["value"] = 7;
    EXPECT_EQ(saveFile(document, path("edited.gp5"), path("utf8.gp5"), nullptr).at("method"), "native-gp5-writer");
    EXPECT_EQ(contents("edited.gp5").count(codePage), 1);
    EXPECT_EQ(readFile(path("edited.gp5")).at("song").at("tab"), "Marcelo D\xC3\xAD" "az");
}

// A text that already holds mojibake (as some version 7 files carry it) saves and reads back as the score holds
// it: its code-page bytes would read as UTF-8, so they are not what the file stores.
TEST_F(Gp5Save, TextHoldingMojibakeReadsBackAsTheScoreHoldsIt)
{
    const std::string texts[] = {
        "Tab made by Marcelo D\xC3\x83\xC2\xAD" "az", // "DÃ­az"
        "\xC3\x83\xC2\xA9t\xC3\x83\xC2\xA9",          // "Ã©tÃ©"
        "Caf\xC3\xA9 \xC3\x83",                        // "Café Ã": its code-page bytes are no UTF-8
        "D\xC3\xAD" "az",                               // "Díaz"
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        Json score = smallScore();
        score["song"]["title"] = text;
        score["song"]["tab"] = text;
        score["song"]["tracks"][0]["name"] = text;
        const SaveReport report = saveFile(score, path("mojibake.gp5"), QString(), nullptr);
        EXPECT_EQ(report.at("method"), "native-gp5-writer");
        const Json read = readFile(path("mojibake.gp5"));
        EXPECT_EQ(read.at("song").at("title"), text);
        EXPECT_EQ(read.at("song").at("tab"), text);
        EXPECT_EQ(read.at("song").at("tracks").at(0).at("name"), text);
    }
    // The plain accented text still travels in the format's own code page.
    Json plain = smallScore();
    plain["song"]["title"] = "D\xC3\xAD" "az";
    EXPECT_EQ(encode(plain).count(QByteArray("D\xED" "az")), 1);
}

TEST_F(Gp5Save, ChangedOrBrokenSourceRefusesOverwritingButNotSavingElsewhere)
{
    struct Case {
        const char* name;
        void (*damage)(Gp5Save&);
        const char* message; // refusal when saving over the source; prefix match
    };
    const Case cases[] = {
        {"changed on disk", [](Gp5Save& t) { t.writeFile("score.gp5", t.contents("score.gp5") + "?"); },
         "The opened score changed on disk. Reopen it before saving."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json document = openedSource("score.gp5");
        document["song"]["title"] = "Edited";
        c.damage(*this);
        const QByteArray damaged = contents("score.gp5");
        EXPECT_EQ(refusal(document, path("score.gp5"), path("score.gp5")).rfind(c.message, 0), 0u);
        EXPECT_EQ(contents("score.gp5"), damaged);
        ASSERT_TRUE(QFile::link(path("score.gp5"), path("link.gp5")));
        EXPECT_EQ(refusal(document, path("link.gp5"), path("score.gp5")).rfind(c.message, 0), 0u) << "a link is the source";
        EXPECT_EQ(saveFile(document, path("elsewhere.gp5"), path("score.gp5"), nullptr).at("method"), "native-gp5-writer");
        EXPECT_EQ(readFile(path("elsewhere.gp5"))["song"]["title"], "Edited");
        QFile::remove(path("link.gp5"));
        QFile::remove(path("elsewhere.gp5"));
    }

    // A source that no longer decodes, in a document that remembers no digest.
    Json document = openedSource("score.gp5");
    document.erase("sourceSha256");
    const QByteArray unknownVersion = QByteArray(1, 24) + "FICHIER RIVARE PRO v9.99" + QByteArray(6, 0);
    writeFile("score.gp5", unknownVersion);
    EXPECT_EQ(refusal(document, path("score.gp5"), path("score.gp5")), "Unsupported Rivare Pro version");
    EXPECT_EQ(contents("score.gp5"), unknownVersion);
    EXPECT_EQ(saveFile(document, path("elsewhere.gp5"), path("score.gp5"), nullptr).at("method"), "native-gp5-writer");
}

TEST_F(Gp5Save, DocumentWithoutDigestStillReadsTheSource)
{
    Json document = openedSource("score.gp5");
    document.erase("sourceSha256");
    writeFile("score.gp5", contents("score.gp5") + "more");
    EXPECT_EQ(saveFile(document, path("score.gp5"), path("score.gp5"), nullptr).at("method"), "original-bytes");
}

// An opened score whose file was deleted, moved away, or left behind a link that now leads nowhere, saves under its
// name from the document: there are no bytes to keep, and no one's version to lose.
TEST_F(Gp5Save, AnOpenedScoreWhoseFileIsGoneIsWrittenAnewUnderItsName)
{
    struct Case {
        const char* name;
        const char* opened;  // the name the score was opened and is saved under
        void (*remove)(Gp5Save&);
        QStringList entriesAfter;
    };
    const Case cases[] = {
        {"deleted", "score.gp5", [](Gp5Save& t) { QFile::remove(t.path("score.gp5")); }, {"score.gp5"}},
        {"moved away", "score.gp5",
         [](Gp5Save& t) { QFile::rename(t.path("score.gp5"), t.path("moved.gp5")); }, {"moved.gp5", "score.gp5"}},
        {"a link's file deleted", "link.gp5",
         [](Gp5Save& t) {
             t.link(QStringLiteral("score.gp5"), QStringLiteral("link.gp5"));
             QFile::remove(t.path("score.gp5"));
         },
         {"link.gp5", "score.gp5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : entries())
            QFile::remove(path(name));
        Json document = openedSource("score.gp5");
        const QByteArray asOpened = contents("score.gp5");
        document["song"]["title"] = "Edited";
        c.remove(*this);
        SaveFailure location = {{"stale", true}};
        const SaveReport report = saveFile(document, path(c.opened), path(c.opened), &location);
        EXPECT_EQ(report.at("method"), "native-gp5-writer");
        EXPECT_EQ(report.at("sha256"), sha256Of(contents("score.gp5")));
        EXPECT_EQ(location, Json::object());
        EXPECT_EQ(readFile(path("score.gp5"))["song"]["title"], "Edited");
        EXPECT_EQ(entries(), c.entriesAfter) << "no temporary file, no lock";
        if (c.entriesAfter.contains("moved.gp5")) {
            EXPECT_EQ(contents("moved.gp5"), asOpened) << "the moved file is left alone";
        }
    }
}

// The opened file cannot be read to compare it with the score: what it holds is not known, so it is not written
// over, and the refusal says it is the save that failed and why. Saving elsewhere still works.
TEST_F(Gp5Save, AnOpenedFileThatCannotBeReadIsNotWrittenOver)
{
    Json document = openedSource("score.gp5");
    document["song"]["title"] = "Edited";
    const auto refusedFor = [&](const QString& why) {
        SCOPED_TRACE(why.toStdString());
        try {
            saveFile(document, path("score.gp5"), path("score.gp5"), nullptr);
            ADD_FAILURE() << "saved over a file it could not read";
        } catch (const DestinationRefusal& refusal) {
            EXPECT_EQ(refusal.reason, DestinationRefusal::Reason::Unreadable);
            EXPECT_EQ(QString::fromUtf8(refusal.what()),
                      QStringLiteral("Could not prepare GP5 save: the file \"%1\" on disk could not be read to compare "
                                     "it with the opened score (%2).")
                          .arg(path("score.gp5"), why));
        }
        EXPECT_EQ(saveFile(document, path("elsewhere.gp5"), path("score.gp5"), nullptr).at("method"),
                  "native-gp5-writer");
    };

    // A file too large to be the opened score, holey so that it takes no room.
    QFile large(path("score.gp5"));
    ASSERT_TRUE(large.open(QIODevice::ReadWrite));
    ASSERT_TRUE(large.resize(maxScoreBytes + 1));
    large.close();
    refusedFor(QStringLiteral("it is larger than a score may be"));
    EXPECT_EQ(QFileInfo(path("score.gp5")).size(), maxScoreBytes + 1);

    QFile::remove(path("score.gp5"));
    fifo("score.gp5");
    refusedFor(QStringLiteral("not a regular file"));
    EXPECT_FALSE(isRegular("score.gp5"));

    // The superuser reads any file; another user does not read one whose owner let nobody read it.
    if (::geteuid() != 0) {
        QFile::remove(path("score.gp5"));
        writeFile("score.gp5", "unreadable");
        ASSERT_EQ(::chmod(QFile::encodeName(path("score.gp5")).constData(), 0200), 0);
        refusedFor(QStringLiteral("Permission denied"));
        ASSERT_EQ(::chmod(QFile::encodeName(path("score.gp5")).constData(), 0600), 0);
        EXPECT_EQ(contents("score.gp5"), "unreadable");
    }
}

TEST_F(Gp5Save, ModernSourceIsNeverReused)
{
    const QByteArray zip("PK\x03\x04 not really an archive");
    writeFile("imported.gp", zip);
    Json document = smallScore();
    document["sourceSha256"] = sha256Of(zip);
    EXPECT_EQ(saveFile(document, path("imported.gp5"), path("imported.gp"), nullptr).at("method"), "native-gp5-writer");
}

TEST_F(Gp5Save, RefusalsOfTheEncoderAndTheirLocations)
{
    struct Case {
        const char* name;
        void (*edit)(SaveScoreBuilder&);
        const char* message; // prefix
        Json location;
    };
    const Case cases[] = {
        {"two notes on one string", [](SaveScoreBuilder& b) { b.beat(0, 0, 0, {{2, 1}, {2, 3}}); },
         "Track 1 (Rivare), bar 1, voice 1, beat 1: multiple notes on string 2.",
         {{"track", 0}, {"bar", 0}, {"voice", 0}, {"beat", 0}, {"string", 2}}},
        {"eight strings, none used", [](SaveScoreBuilder& b) { b.tuning(0, {64, 59, 55, 50, 45, 40, 35, 30}); },
         "Track 1 (Rivare): GP5 supports at most seven strings per track.",
         {{"track", 0}, {"bar", -1}, {"voice", -1}, {"beat", -1}, {"string", -1}}},
        {"mix change between beats",
         [](SaveScoreBuilder& b) {
             b.bars(2).beat(0, 1, 1, {{1, 0}}).beat(0, 1, 1, {{1, 2}});
             Json change = editing::defaults().at("MixTableChange");
             change["_gpifOffset"] = 240;
             b.beatAt(0, 1, 1, 1)["effect"]["mixTableChange"] = change;
         },
         "Track 1 (Rivare), bar 2, voice 2, beat 2: a Mix Table change, as written in the file, is heard a sixteenth "
         "after beat 2, inside this beat, and a GP5 file holds a Mix Table change only where a beat starts, one to a "
         "beat. Open that beat's Mix Table and confirm it to move the change to the beat's start, or delete it, before "
         "saving.",
         {{"track", 0}, {"bar", 1}, {"voice", 1}, {"beat", 1}, {"string", -1}}},
        {"a tempo a removed track handed on, kept inside a note",
         [](SaveScoreBuilder& b) {
             b.beat(0, 0, 0, {{1, 0}}).beat(0, 0, 0, {{1, 2}});
             Json change = editing::defaults().at("MixTableChange");
             change["tempo"] = editing::defaults().at("MixTableItem");
             change["tempo"]["value"] = 60;
             change["_gpifOffset"] = 480;
             noteHandingEdit(change, HandingEdit::TrackRemoval);
             b.beatAt(0, 0, 0, 1)["effect"]["mixTableChange"] = change;
         },
         "Track 1 (Rivare), bar 1, voice 1, beat 2: tempo 60, handed on by a removed track, is heard an eighth after "
         "beat 2, inside this beat, and a GP5 file holds a Mix Table change only where a beat starts, one to a beat. "
         "Open that beat's Mix Table and confirm it to move the change to the beat's start, or delete it, before "
         "saving.",
         {{"track", 0}, {"bar", 0}, {"voice", 0}, {"beat", 1}, {"string", -1}}},
        {"a tempo cleared bars handed on, beside the beat's own volume",
         [](SaveScoreBuilder& b) {
             b.beat(0, 0, 0, {{1, 0}});
             Json change = editing::defaults().at("MixTableChange");
             change["volume"] = editing::defaults().at("MixTableItem");
             change["volume"]["value"] = 10;
             Json tempo = editing::defaults().at("MixTableItem");
             tempo["value"] = 80;
             Json later{{"_gpifOffset", 240}, {"tempo", tempo}, {"tempoName", ""}, {"hideTempo", false}};
             noteHandingEdit(later, HandingEdit::ClearBars);
             change["_gpifLaterTempos"] = Json::array({later});
             b.beatAt(0, 0, 0, 0)["effect"]["mixTableChange"] = change;
         },
         "Track 1 (Rivare), bar 1, voice 1, beat 1: tempo 80, handed on by cleared bars, is heard a sixteenth after "
         "beat 1, inside this beat, and a GP5 file holds a Mix Table change only where a beat starts, one to a beat. "
         "Move it to the start of its beat before saving.",
         {{"track", 0}, {"bar", 0}, {"voice", 0}, {"beat", 0}, {"string", -1}}},
        {"a second tempo inside a beat whose change stands at its start",
         [](SaveScoreBuilder& b) {
             b.bars(3).beat(0, 2, 0, {{1, 0}});
             Json change = editing::defaults().at("MixTableChange");
             change["tempo"] = editing::defaults().at("MixTableItem");
             change["tempo"]["value"] = 70;
             Json later = editing::defaults().at("MixTableItem");
             later["value"] = 60;
             change["_gpifLaterTempos"] = Json::array(
                 {Json{{"_gpifOffset", 480}, {"tempo", later}, {"tempoName", ""}, {"hideTempo", false}}});
             b.beatAt(0, 2, 0, 0)["effect"]["mixTableChange"] = change;
         },
         "Track 1 (Rivare), bar 3, voice 1, beat 1: tempo 60, as written in the file, is heard an eighth after beat "
         "1, inside this beat, and a GP5 file holds a Mix Table change only where a beat starts, one to a beat. This "
         "beat already changes the tempo before then: delete them in that beat's Mix Table, or split the beat there, "
         "before saving.",
         {{"track", 0}, {"bar", 2}, {"voice", 0}, {"beat", 0}, {"string", -1}}},
        {"tuplet the format has no number for",
         [](SaveScoreBuilder& b) {
             b.bars(3).beat(0, 2, 0, {{1, 0}}).beat(0, 2, 0, {{1, 2}}).beat(0, 2, 0, {{1, 3}});
             b.beatAt(0, 2, 0, 2)["duration"]["tuplet"] = Json{{"$type", "Tuplet"}, {"enters", 2}, {"times", 3}};
         },
         "Track 1 (Rivare), bar 3, voice 1, beat 3: Unsupported tuplet",
         {{"track", 0}, {"bar", 2}, {"voice", 0}, {"beat", 2}, {"string", -1}}},
        {"chord name longer than its field",
         [](SaveScoreBuilder& b) {
             b.beat(0, 0, 0, {{1, 0}});
             Json chord = editing::defaults().at("Chord");
             chord["name"] = std::string(23, 'C');
             b.beatAt(0, 0, 0, 0)["effect"]["chord"] = chord;
         },
         "Track 1 (Rivare), bar 1, voice 1, beat 1: GP5 string would be truncated",
         {{"track", 0}, {"bar", 0}, {"voice", 0}, {"beat", 0}, {"string", -1}}},
        {"track name longer than its field",
         [](SaveScoreBuilder& b) { b.song()["tracks"][0]["name"] = std::string(41, 'n'); },
         "Track 1 (nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn): GP5 string would be truncated",
         {{"track", 0}, {"bar", -1}, {"voice", -1}, {"beat", -1}, {"string", -1}}},
        {"tie onto another fret",
         [](SaveScoreBuilder& b) {
             b.bars(2).beat(0, 0, 0, {{3, 5}}).beat(0, 1, 0, {{3, 7}});
             b.noteAt(0, 1, 0, 0, 0)["type"]["value"] = 2;
         },
         "Track 1 (Rivare), bar 2, voice 1, beat 1, string 3: tied note at fret 7 continues fret 5 at another "
         "pitch, so it is played as a new note. GP5 gives a tied note the fret of the note it continues; untie the "
         "note before saving, which keeps its sound.",
         {{"track", 0}, {"bar", 1}, {"voice", 0}, {"beat", 0}, {"string", 3}}},
        {"tie onto a lower fret under a capo, which sounds the same pitch",
         [](SaveScoreBuilder& b) {
             b.bars(2).beat(0, 0, 0, {{3, 5}}).beat(0, 1, 0, {{3, 3}});
             b.song()["tracks"][0]["offset"] = 5;
             b.noteAt(0, 1, 0, 0, 0)["type"]["value"] = 2;
         },
         "Track 1 (Rivare), bar 2, voice 1, beat 1, string 3: tied note at fret 3 continues fret 5. GP5 gives a "
         "tied note the fret of the note it continues; untie the note or set its fret to 5 before saving.",
         {{"track", 0}, {"bar", 1}, {"voice", 0}, {"beat", 0}, {"string", 3}}},
        {"tie with no note before it",
         [](SaveScoreBuilder& b) {
             b.beat(0, 0, 0, {{3, 4}});
             b.noteAt(0, 0, 0, 0, 0)["type"]["value"] = 2;
         },
         "Track 1 (Rivare), bar 1, voice 1, beat 1, string 3: tied note at fret 4 continues no note on its string, "
         "so it is played as a new note. GP5 gives a tied note the fret of the note it continues; untie the note "
         "before saving, which keeps its sound.",
         {{"track", 0}, {"bar", 0}, {"voice", 0}, {"beat", 0}, {"string", 3}}},
        // Its grace is its attack, held on: untied, the note would be struck again after it, so the grace goes too.
        {"tie held on from its own grace note at its fret, after another fret",
         [](SaveScoreBuilder& b) {
             b.bars(2).beat(0, 0, 0, {{3, 5}}).beat(0, 1, 0, {{3, 7}});
             Json& tie = b.noteAt(0, 1, 0, 0, 0);
             tie["type"]["value"] = 2;
             Json grace = editing::defaults().at("GraceEffect");
             grace["fret"] = 7;
             tie["effect"]["grace"] = grace;
         },
         "Track 1 (Rivare), bar 2, voice 1, beat 1, string 3: tied note at fret 7 is held on from its own grace note, "
         "after fret 5 on its string. GP5 gives a tied note the fret of the note it continues; untie the note and "
         "take off its grace note before saving, which keeps it one attack, on its beat.",
         {{"track", 0}, {"bar", 1}, {"voice", 0}, {"beat", 0}, {"string", 3}}},
        {"fret above 99",
         [](SaveScoreBuilder& b) { b.tuning(0, {20, 20, 20, 20, 20, 20}).beat(0, 0, 0, {{4, 100}}); },
         "Track 1 (Rivare), bar 1, voice 1, beat 1, string 4: fret 100 cannot be stored in GP5",
         {{"track", 0}, {"bar", 0}, {"voice", 0}, {"beat", 0}, {"string", 4}}},
        {"two instruments on one channel",
         [](SaveScoreBuilder& b) {
             b.track("Bass", {43, 38, 33, 28});
             b.song()["tracks"][1]["channel"] = b.song()["tracks"][0]["channel"];
             b.song()["tracks"][1]["channel"]["instrument"] = 33;
         },
         "Track 2 (Bass): its MIDI channel 1 is also used by Track 1 (Rivare) with another instrument",
         {{"track", 1}, {"bar", -1}, {"voice", -1}, {"beat", -1}, {"string", -1}}},
        // Without the refusal the file would keep the sign on bar 4 alone.
        {"Da Capo on two bars",
         [](SaveScoreBuilder& b) {
             b.bars(4);
             for (const std::size_t bar : {1u, 3u})
                 b.song()["measureHeaders"][bar]["fromDirection"] = Json{{"$type", "DirectionSign"}, {"name", "Da Capo"}};
         },
         "Bars\u00A02 and 4 both hold Da Capo: a GP5 file keeps each direction on one bar only.",
         {{"track", -1}, {"bar", 3}, {"voice", -1}, {"beat", -1}, {"string", -1}}},
        {"older model", [](SaveScoreBuilder& b) { b.document()["schemaVersion"] = 1; }, "Unsupported score model",
         Json::object()},
        {"clipboard excerpt",
         [](SaveScoreBuilder& b) { b.song()["clipboard"] = editing::defaults().at("Clipboard"); },
         "Clipboard scores cannot be saved as GP5", Json::object()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveScoreBuilder builder;
        c.edit(builder);
        SaveFailure location = {{"stale", true}};
        const std::string message = refusal(builder.build(), path("refused.gp5"), {}, &location);
        EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
        EXPECT_EQ(location, c.location);
        EXPECT_TRUE(entries().isEmpty());
    }
}

TEST_F(Gp5Save, ScoreThatDoesNotReadBackIsRefusedWithTheFirstDifference)
{
    // The key's mode is not stored in GP5 files: a minor key reads back as major.
    Json document = smallScore();
    document["song"]["key"]["value"] = Json::array({3, 1});
    writeFile("score.gp5", "old");
    SaveFailure location;
    const std::string message = refusal(document, path("score.gp5"), {}, &location);
    EXPECT_EQ(message.rfind("Unable to save GP5 file. The saved data did not match the current score.\n\n"
                            "Location: Song settings\nProperty: value\nIn the editor: 1\nAfter GP5 encoding: 0\n\n", 0),
              0u)
        << message;
    EXPECT_EQ(location.at("message"), message);
    EXPECT_EQ(location.at("path"), "/key/value/1");
    EXPECT_EQ(location.at("track"), -1);
    EXPECT_EQ(contents("score.gp5"), "old");
    EXPECT_EQ(entries(), QStringList({"score.gp5"}));
}

TEST_F(Gp5Save, UnwritableDestinationsLeaveNothingBehind)
{
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder.gp5"));
    const QString destinations[] = {path("missing/score.gp5"), path("folder.gp5")};
    for (const QString& destination : destinations) {
        SCOPED_TRACE(destination.toStdString());
        SaveFailure location;
        EXPECT_EQ(refusal(smallScore(), destination, {}, &location).rfind("Could not prepare GP5 save: ", 0), 0u);
        EXPECT_EQ(location, Json::object());
    }
    EXPECT_EQ(entries(), QStringList({"folder.gp5"}));
    EXPECT_TRUE(QDir(path("folder.gp5")).isEmpty());
}

}
}
