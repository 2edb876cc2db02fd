/*
 * Covers the way from a song's metadata to a file on disk: which metadata may form a notation URL,
 * which file name an artist and title give, and what a save leaves in the folder. The first two
 * are tables run through one loop each, where the case name is printed on a failure. The remaining
 * tests work in temporary folders of their own, since the choice of a free name depends on what is
 * already there. The save tests convert a built track first and then follow that document through
 * naming, folder creation and writing.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "online/songsterr_convert.h"
#include "online/songsterr_download.h"
#include "tests/common/error_text.h"
#include "tests/online/songsterr_fixtures.h"

namespace {

using tesk::Json;
using tesk::testing::songMeta;
using tesk::testing::TrackBuilder;

// Both texts are compared whole, so a change of wording in the code under test has to be made here
// too.
constexpr const char* noMetadata = "The song has no usable track metadata.";
constexpr const char* badPath = "Invalid Songsterr CDN path.";

// Metadata that is accepted as it stands when the image is a good name and tracks is from 1 to
// 100, so a case spoils just the one thing it tests.
Json metaWith(Json image, int tracks = 2)
{
    Json meta{{"revisionId", 42}, {"tracks", Json::array()}};
    // A null image means no "image" member at all, which is how the "no image" case is made.
    if (!image.is_null())
        meta["image"] = std::move(image);
    // Empty objects are enough, because the accepted cases depend on the number of tracks and not
    // on their contents.
    for (int i = 0; i < tracks; ++i)
        meta["tracks"].push_back(Json::object());
    return meta;
}

// Two refusals are told apart: a slash or two dots in a row give the path message, other bad names
// the general one. The path check has to win over the rule against a leading dot, since ".."
// expects the path message while ".img" expects the general one.
TEST(SongsterrMetadata, ImageNamesThatMayFormAPath)
{
    struct Case {
        const char* name;
        Json meta;
        // Empty where the metadata must be accepted.
        std::string message;
    };
    // Each revision variant starts from accepted metadata, so that its revision alone decides the
    // outcome.
    Json noRevision = metaWith("img");
    noRevision.erase("revisionId");
    // A revision of the wrong type is treated like a missing one and reads as 0, but a number that
    // is fractional, negative or too large refuses the whole song.
    Json textRevision = metaWith("img");
    textRevision["revisionId"] = "42";
    Json fractionRevision = metaWith("img");
    fractionRevision["revisionId"] = 4.5;
    Json negativeRevision = metaWith("img");
    negativeRevision["revisionId"] = -1;
    // This is 2^31, one more than a signed 32-bit integer holds; a plain narrowing would turn it
    // into a negative number.
    Json hugeRevision = metaWith("img");
    hugeRevision["revisionId"] = 2147483648LL;
    // Limits are tested from both sides: 128 characters pass and 129 fail, 100 tracks pass and 101
    // fail, and 0 tracks fail as well.
    const Case cases[] = {
        {"plain", metaWith("a1_B-2"), ""},
        {"single dot", metaWith("a.b"), ""},
        {"128 characters", metaWith(std::string(128, 'x')), ""},
        {"one track", metaWith("img", 1), ""},
        {"a hundred tracks", metaWith("img", 100), ""},
        {"no revision", noRevision, ""},
        {"revision as text", textRevision, ""},
        {"slash", metaWith("a/b"), badPath},
        {"two dots", metaWith("a..b"), badPath},
        {"parent", metaWith(".."), badPath},
        {"question mark", metaWith("a?b"), noMetadata},
        {"hash", metaWith("a#b"), noMetadata},
        {"encoded dots", metaWith("%2e%2e"), noMetadata},
        {"backslash", metaWith("a\\b"), noMetadata},
        {"space", metaWith("a b"), noMetadata},
        {"leading dot", metaWith(".img"), noMetadata},
        {"129 characters", metaWith(std::string(129, 'x')), noMetadata},
        {"non-ASCII letter", metaWith("imgé"), noMetadata},
        {"no image", metaWith(nullptr), noMetadata},
        {"empty image", metaWith(""), noMetadata},
        {"image as number", metaWith(5), noMetadata},
        {"no tracks", metaWith("img", 0), noMetadata},
        {"101 tracks", metaWith("img", 101), noMetadata},
        {"fractional revision", fractionRevision, noMetadata},
        {"negative revision", negativeRevision, noMetadata},
        {"revision beyond 2^31 - 1", hugeRevision, noMetadata},
        {"not an object", Json::array({1, 2}), noMetadata},
    };
    for (const Case& c : cases)
        EXPECT_EQ(messageOf([&] { tesk::online::notationSource(c.meta); }), c.message) << c.name;

    // Being accepted is not enough: the revision must come out as 0 here, not as the 42 that the
    // text holds.
    EXPECT_EQ(tesk::online::notationSource(noRevision).revisionId, 0);
    EXPECT_EQ(tesk::online::notationSource(textRevision).revisionId, 0);
    // A name with a single dot must reach the URL unchanged. The path is the base, then the 7
    // passed in, revision 42, image a.b and the 2 passed in with ".json" added.
    const tesk::online::NotationSource source = tesk::online::notationSource(metaWith("a.b", 3));
    EXPECT_EQ(source.revisionId, 42);
    EXPECT_EQ(source.trackCount, 3);
    EXPECT_EQ(tesk::online::notationUrl(QUrl(QStringLiteral("https://cdn.example/base/")), 7, source, 2).toString(),
              QStringLiteral("https://cdn.example/base/7/42/a.b/2.json"));
}

// The stem is artist, " - " and title, cleaned, composed, trimmed and then cut. With both texts
// empty, trimming leaves just "-".
TEST(SongsterrFileName, NamesFromArtistAndTitle)
{
    struct Case {
        const char* name;
        QString artist;
        QString title;
        QString expected;
    };
    // 199 characters with a space as the 150th. The expected stem ends in that space, which shows
    // that trimming comes before the cut and is not repeated after it.
    const QString longArtist = QString(149, QLatin1Char('a')) + QStringLiteral(" b") + QString(48, QLatin1Char('c'));
    // Two limits apply, 150 UTF-16 units and 237 bytes of UTF-8. U+6771 takes three bytes, so 79
    // of them fill the 237 exactly. A cut may not fall inside a character: the guitar sign is two
    // units, and q with a tilde has no composed form, so after 149 letters either would straddle
    // the limit and is dropped whole.
    const Case cases[] = {
        {"separator and forbidden characters", QStringLiteral("AC/DC"), QStringLiteral("Back: In Black?"),
         QStringLiteral("AC_DC - Back_ In Black_")},
        {"all nine", QStringLiteral("<>:\"/\\|?*"), QString(), QStringLiteral("_________ -")},
        {"control characters", QStringLiteral("a\tb\nc"), QStringLiteral("\x01"), QStringLiteral("a_b_c - _")},
        {"trimmed", QStringLiteral("  Band"), QStringLiteral("Song  "), QStringLiteral("Band - Song")},
        {"nothing but the separator", QString(), QString(), QStringLiteral("-")},
        {"150 characters, white space before the cut kept", longArtist, QString(),
         QString(149, QLatin1Char('a')) + QLatin1Char(' ')},
        {"composed form", QStringLiteral("Beyonce\u0301"), QStringLiteral("Cafe\u0301"),
         QString::fromUtf8("Beyonc\u00e9 - Caf\u00e9")},
        {"a pair of surrogates is not split", QString(149, QLatin1Char('a')) + QString::fromUtf8("\U0001F3B8"),
         QString(), QString(149, QLatin1Char('a'))},
        {"a letter keeps its combining mark", QString(149, QLatin1Char('a')) + QStringLiteral("q\u0303"), QString(),
         QString(149, QLatin1Char('a'))},
        {"three bytes a character", QString(150, QChar(0x6771)), QString(), QString(79, QChar(0x6771))},
        {"decomposed Hangul is composed first", QString::fromUtf8("\u1112\u1161\u11AB"), QStringLiteral("x"),
         QString::fromUtf8("\uD55C - x")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tesk::online::downloadFileStem(c.artist, c.title), c.expected) << c.name;

    // Whatever the text, the name with the largest copy suffix and the save's temporary suffix fits Linux.
    for (const QString& text : {QString(200, QChar(0x6771)), QString::fromUtf8("\U0001F3B8").repeated(100),
                                QString::fromUtf8("\u1112\u1161\u11AB").repeated(100)}) {
        const QString stem = tesk::online::downloadFileStem(text, text);
        // The suffix is 18 ASCII bytes, which leaves 237 of the 255 for the stem.
        EXPECT_LE((stem + QStringLiteral(" (9999).gp5.XXXXXX")).toUtf8().size(), 255);
        // Without a lower bound, a stem cut down to almost nothing would pass the size check too.
        EXPECT_GT(stem.size(), 40);
    }
}

// Numbering starts at 2 and takes the first free number, so with the plain name and (2) present
// the answer is (3).
TEST(SongsterrFileName, ExistingFilesAreNeverReplaced)
{
    QTemporaryDir folder;
    for (const char* name : {"Band - Song.gp5", "Band - Song (2).gp5", "Other.gp5"}) {
        QFile file(folder.filePath(QLatin1String(name)));
        // Opening for writing creates the empty file, and the QFile closes it at the end of each
        // turn.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(tesk::online::freeDownloadPath(folder.path(), QStringLiteral("Band - Song")),
              folder.filePath(QStringLiteral("Band - Song (3).gp5")));
    EXPECT_EQ(tesk::online::freeDownloadPath(folder.path(), QStringLiteral("New")), folder.filePath(QStringLiteral("New.gp5")));
    // The link points to a file that does not exist. QFile::exists follows links and would call
    // the name free, so the name itself has to be looked at.
    QFile::link(folder.filePath(QStringLiteral("nowhere")), folder.filePath(QStringLiteral("Link.gp5")));
    EXPECT_EQ(tesk::online::freeDownloadPath(folder.path(), QStringLiteral("Link")),
              folder.filePath(QStringLiteral("Link (2).gp5")));
}

TEST(SongsterrSave, SavingTheSameSongTwiceKeepsTheFirstFile)
{
    QTemporaryDir root;
    // Neither "deep" nor "Downloads" exists yet, so the first save must create the whole path.
    const QString folder = root.filePath(QStringLiteral("deep/Downloads"));
    const Json document = songsterrNative::convert(songMeta("Band", "Song"), {TrackBuilder().plainBars(2).build()});
    const QString first = tesk::online::saveDownloadedSong(document, folder, QStringLiteral("Band"), QStringLiteral("Song"));
    EXPECT_EQ(first, QDir(folder).filePath(QStringLiteral("Band - Song.gp5")));
    QFile firstFile(first);
    ASSERT_TRUE(firstFile.open(QIODevice::ReadOnly));
    const QByteArray firstBytes = firstFile.readAll();
    // Closed here because the same QFile is opened again after the second save, and opening an
    // open file fails.
    firstFile.close();

    // The second document differs from the first, so reading both files back shows which save
    // wrote which.
    Json edited = document;
    edited["song"]["tracks"][0]["name"] = "Edited";
    const QString second = tesk::online::saveDownloadedSong(edited, folder, QStringLiteral("Band"), QStringLiteral("Song"));
    EXPECT_EQ(second, QDir(folder).filePath(QStringLiteral("Band - Song (2).gp5")));
    ASSERT_TRUE(firstFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(firstFile.readAll(), firstBytes);
    EXPECT_EQ(tesk::gp::readFile(second)["song"]["tracks"][0]["name"], "Edited");
}

// Artist and title are 450 bytes each before the cut. The second turn finds the first file in
// place and has to fit " (2)" into the name as well.
TEST(SongsterrSave, ALongNonLatinNameSaves)
{
    QTemporaryDir root;
    const QString title = QString(150, QChar(0x6771));
    const Json document = songsterrNative::convert(songMeta(), {TrackBuilder().plainBars(1).build()});
    for (const char* expected : {"", " (2)"}) {
        const QString path = tesk::online::saveDownloadedSong(document, root.path(), title, title);
        EXPECT_TRUE(path.endsWith(QLatin1String(expected) + QStringLiteral(".gp5"))) << path.toStdString();
        EXPECT_TRUE(QFile::exists(path));
    }
}

// Two failures at different stages: a score that the save refuses, and a good score whose folder
// cannot be made.
TEST(SongsterrSave, ARefusedScoreWritesNothing)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("Downloads"));
    // Conversion lets a capo of 40 through; it is the save that refuses it.
    const Json capo40 = songsterrNative::convert(songMeta(), {TrackBuilder().set("capo", 40).plainBars(1).build()});
    EXPECT_EQ(errorOf([&] { tesk::online::saveDownloadedSong(capo40, folder, "a", "b"); }), "Score value out of bounds");
    // Not even the folder may be left behind, so the score has to be checked before any directory
    // is created.
    EXPECT_FALSE(QFileInfo::exists(folder));

    // An ordinary file stands where the path needs a directory, so creating "file/Downloads" must
    // fail.
    QFile blocker(root.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const Json fine = songsterrNative::convert(songMeta(), {TrackBuilder().plainBars(1).build()});
    EXPECT_EQ(errorOf([&] { tesk::online::saveDownloadedSong(fine, root.filePath(QStringLiteral("file/Downloads")), "a", "b"); }),
              "Unable to create downloads directory.");
}

}
