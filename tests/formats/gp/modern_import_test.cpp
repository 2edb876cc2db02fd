/*
 * Checks decodeModern from raw file bytes through to the decoded JSON or the error text. The tests
 * write a small score as XML, with minimalScore or by hand, wrap it in a zip archive (archiveOf,
 * TestZip) or in a container (bcfs, bcfzOf), and decode the result in memory. Successful imports
 * are judged by title, source version and digest, failed ones by the exact message that
 * importError hands back. The tests share no state, so they can run in any order.
 */
#include "formats/gp/modern_import.h"

#include "formats/gp/gpx_test_encoder.h"
#include "formats/gp/modern_test_fixtures.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace tesk;
using namespace tesk::gp;
using namespace tesk::gp::test;

namespace {

// The two-argument arg() fills %1 and %2 in one pass, so a percent sign in the title is not taken
// for a placeholder. An empty version leaves the GPVersion element out, which the missing-version
// test relies on.
QByteArray minimalScore(const QString& title, const QString& version = QStringLiteral("<GPVersion>7</GPVersion>"))
{
    return QStringLiteral(R"(<GPIF>%1<Score><Title>%2</Title></Score>
<MasterTrack><Tracks>0</Tracks></MasterTrack>
<Tracks><Track id="0"><Name>T</Name></Track></Tracks>
<MasterBars><MasterBar><Time>4/4</Time><Bars>0</Bars></MasterBar></MasterBars>
<Bars><Bar id="0"><Voices>-1</Voices></Bar></Bars>
</GPIF>)")
        .arg(version, title)
        .toUtf8();
}

// The document must hold song.title, since a const lookup cannot add a missing key; get throws if
// the title is not a string.
std::string titleOf(const Json& document)
{
    return document["song"]["title"].get<std::string>();
}

// Drops the decoded score and keeps the text from errorOf, so that a case can compare the whole
// message.
std::string importError(const QByteArray& bytes)
{
    return errorOf([&] { decodeModern(bytes); });
}

}

TEST(ModernImport, ArchiveScoreOpensWithEnvelopeAndDigest)
{
    const QByteArray archive = archiveOf(minimalScore(QStringLiteral("Song")));
    const Json document = decodeModern(archive);
    EXPECT_EQ(document["schema"], "tesk.score");
    EXPECT_EQ(document["schemaVersion"], 2);
    // The 7 comes from the GPVersion element that minimalScore writes by default.
    EXPECT_EQ(document["sourceVersion"], "Rivare Pro 7");
    EXPECT_EQ(titleOf(document), "Song");
    EXPECT_FALSE(document.contains("importNotices"));
    // The digest covers the archive bytes as passed in, not the XML inside them, and is compared
    // as lowercase hex.
    EXPECT_EQ(document["sourceSha256"],
              QCryptographicHash::hash(archive, QCryptographicHash::Sha256).toHex().toStdString());
    EXPECT_EQ(decodeModern(archive)["sourceSha256"], document["sourceSha256"]);
}

TEST(ModernImport, LaterMatchingEntryWinsAndContentFolderMatchesWithoutCase)
{
    // The root-level score.gpif is the one decoded here; the empty-entry case of the next test
    // expects the same choice with the two entries in the reverse order.
    const QByteArray both = TestZip()
                                .file("Content/score.gpif", minimalScore("First"))
                                .file("score.gpif", minimalScore("Second"))
                                .bytes();
    EXPECT_EQ(titleOf(decodeModern(both)), "Second");
    const QByteArray capitals = TestZip().file("CONTENT/SCORE.GPIF", minimalScore("Caps")).bytes();
    EXPECT_EQ(titleOf(decodeModern(capitals)), "Caps");
    // The third value turns deflate off, so this entry is written with method 0 and its data as it
    // is.
    const QByteArray stored = TestZip().add({"Content/score.gpif", minimalScore("Stored"), false}).bytes();
    EXPECT_EQ(titleOf(decodeModern(stored)), "Stored");
}

TEST(ModernImport, ArchiveEntriesThatCannotBeTheScoreAreRefused)
{
    // Two cases put a valid Content/score.gpif after a bad root entry: the import must report the
    // bad one instead of falling back to the good one. The size case declares 134217729 bytes, one
    // more than 128 * 1024 * 1024 = 134217728, while its real data stays tiny, so the declared
    // size alone has to trigger the refusal.
    struct Case {
        const char* name;
        QByteArray archive;
        const char* message;
    } cases[] = {
        {"score in another folder", TestZip().file("Other/score.gpif", minimalScore("x")).bytes(),
         "This GP archive does not contain score.gpif"},
        {"no entries", TestZip().bytes(), "This GP archive does not contain score.gpif"},
        {"not a zip at all", "PK garbage", "This GP archive is damaged or incomplete"},
        {"directory named like the score",
         TestZip().add({"score.gpif/", {}, false, true}).file("Content/score.gpif", minimalScore("x")).bytes(),
         "GPIF score exceeds the import size limit"},
        {"empty score entry", TestZip().file("score.gpif", {}).file("Content/score.gpif", minimalScore("x")).bytes(),
         "The score.gpif in this GP archive is empty"},
        {"declared above 128 MiB", TestZip().add({"Content/score.gpif", minimalScore("x"), true, false, false, 0xffff, 134217729}).bytes(),
         "GPIF score exceeds the import size limit"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(importError(c.archive), c.message) << c.name;
}

TEST(ModernImport, DamagedOrLyingEntriesAreRefused)
{
    const QByteArray score = minimalScore("x");
    const QByteArray good = archiveOf(score);
    QByteArray bitFlipped = good;
    // The local header takes 30 bytes and the name Content/score.gpif 18, so data starts at offset
    // 48 and byte 60 lies inside the deflated score. The headers stay intact, which makes this a
    // damaged entry and not a damaged archive.
    bitFlipped[60] = char(bitFlipped[60] ^ 0x10);
    // The values follow the field order of ZipEntrySpec; 0xffff there keeps the method that the
    // deflate flag selects. Sizes one byte too small and one too large show that the declared size
    // must match exactly.
    struct Case {
        const char* name;
        QByteArray archive;
    } cases[] = {
        {"inflates beyond its declared size", TestZip().add({"Content/score.gpif", score, true, false, false, 0xffff, score.size() - 1}).bytes()},
        {"inflates short of its declared size", TestZip().add({"Content/score.gpif", score, true, false, false, 0xffff, score.size() + 1}).bytes()},
        {"wrong checksum", TestZip().add({"Content/score.gpif", score, true, false, false, 0xffff, -1, 1}).bytes()},
        {"encrypted", TestZip().add({"Content/score.gpif", score, true, false, true}).bytes()},
        {"unknown method", TestZip().add({"Content/score.gpif", score, true, false, false, 14}).bytes()},
        {"stored with a wrong size", TestZip().add({"Content/score.gpif", score, false, false, false, 0xffff, score.size() + 5}).bytes()},
        {"bit flipped data", bitFlipped},
    };
    for (const Case& c : cases)
        EXPECT_EQ(importError(c.archive), "The compressed GPIF score is damaged") << c.name;
}

TEST(ModernImport, EveryTruncationOfAnArchiveIsReportedAsDamaged)
{
    const QByteArray archive = archiveOf(minimalScore("x"));
    // Starts at 2 so that each prefix still begins with the letters PK. Even the longest prefix,
    // one byte short, cuts into the end record that closes the archive.
    for (qsizetype length = 2; length < archive.size(); ++length)
        EXPECT_EQ(importError(archive.left(length)), "This GP archive is damaged or incomplete") << length;
}

TEST(ModernImport, XmlProblemsAreRefusedWithTheirReason)
{
    // 64 nested elements inside the GPIF root make 65 levels, which must exceed the depth limit.
    QString deep;
    for (int i = 0; i < 64; ++i)
        deep += "<a>";
    for (int i = 0; i < 64; ++i)
        deep += "</a>";
    struct Case {
        const char* name;
        QByteArray xml;
        const char* message;
    } cases[] = {
        {"document type", "<?xml version=\"1.0\"?><!DOCTYPE GPIF><GPIF/>", "GPIF document types are not supported"},
        {"entity declaration", "<!DOCTYPE GPIF [<!ENTITY boom \"x\">]><GPIF>&boom;</GPIF>", "GPIF document types are not supported"},
        {"root of another name", "<gpif/>", "The GP archive does not contain a GPIF score"},
        {"65 levels deep", ("<GPIF>" + deep + "</GPIF>").toUtf8(), "GPIF XML exceeds its structural limits"},
        {"ends early", "<GPIF><Score>", "Invalid GPIF XML: Premature end of document."},
        {"no root", "<!-- nothing -->", "Invalid GPIF XML: Premature end of document."},
        {"duplicate identifier", "<GPIF><Bars><Bar id=\"3\"/><Bar id=\"3\"/></Bars></GPIF>", "Duplicate GPIF identifier"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(importError(archiveOf(c.xml)), c.message) << c.name;
}

TEST(ModernImport, ProloguesBeforeTheRootAreSkipped)
{
    // Puts a declaration, a comment and a processing instruction ahead of the root; none of them
    // may be mistaken for it.
    const QByteArray score = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- made by hand -->\n<?tool x?>\n" + minimalScore("Prologue");
    EXPECT_EQ(titleOf(decodeModern(archiveOf(score))), "Prologue");
}

TEST(ModernImport, MissingVersionIsSixOnlyForContainers)
{
    const QByteArray noVersion = minimalScore("v", QString());
    // An archive without a version gets no default, so the name ends in a space.
    EXPECT_EQ(decodeModern(archiveOf(noVersion))["sourceVersion"], "Rivare Pro ");
    EXPECT_EQ(decodeModern(bcfs({{"score.gpif", noVersion}}))["sourceVersion"], "Rivare Pro 6");
    // A version of blanks counts as missing, here inside a compressed container.
    const QByteArray blank = minimalScore("v", "<GPVersion>  </GPVersion>");
    EXPECT_EQ(decodeModern(bcfzOf(bcfs({{"score.gpif", blank}})))["sourceVersion"], "Rivare Pro 6");
}

TEST(ModernImport, ContainerDigestIsThatOfTheFileNotOfItsContent)
{
    // The hash must be taken over the outer bcfz bytes, before anything is unpacked.
    const QByteArray container = bcfzOf(bcfs({{"score.gpif", minimalScore("gpx")}}));
    const Json document = decodeModern(container);
    EXPECT_EQ(titleOf(document), "gpx");
    EXPECT_EQ(document["sourceSha256"],
              QCryptographicHash::hash(container, QCryptographicHash::Sha256).toHex().toStdString());
}
