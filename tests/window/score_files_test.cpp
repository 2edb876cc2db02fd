/*
 * Runs the score file functions on real files in temporary folders and on hand-made JSON, and
 * compares what they give with exact texts, hashes and places. Failures take one path: loadScore
 * or saveScore throws a ScoreTaskError, and its message and details go to the helpers that sort
 * the refusal, word the box, choose its offer or find the place in the score. Saves are judged by
 * the SHA-256 of the bytes on disk. Tests that touch the disk make their own folder, and the order
 * inside them counts: a hash that stands for the old state is taken before the save that replaces
 * it.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

#include <sys/resource.h>

#include "formats/gp/gpif_test_score.h"
#include "model/defaults.h"
#include "model/score.h"
#include "window/files/new_score.h"
#include "window/files/score_files.h"

namespace {

TEST(ScoreFiles, OpeningAcceptsScoreSuffixesInAnyCaseOnly)
{
    // The last suffix alone decides: the dot in the folder name "b.c" does no harm, while
    // "song.gp5.bak" is refused although it contains ".gp5". The digits are not one range either,
    // since gp5 and gp7 are accepted and gp6 is not.
    const struct {
        const char* path;
        bool accepted;
    } cases[] = {
        {"/a/song.gp", true},       {"/a/song.GPX", true},  {"/a/song.Gp8", true},  {"song.gp7", true},
        {"/a/b.c/song.gp3", true},  {"song.gp4", true},     {"song.gp5", true},     {"/a/song.mid", false},
        {"/a/song.gp5.bak", false}, {"/a/song", false},     {"/a/song.gp6", false}, {"/a/song.tg", false},
    };
    for (const auto& item : cases)
        EXPECT_EQ(tesk::scoreFiles::acceptedForOpening(QString::fromUtf8(item.path)), item.accepted) << item.path;
}

TEST(ScoreFiles, ImportNoticesAreJoinedBySingleSpaces)
{
    using tesk::Json;
    EXPECT_EQ(tesk::scoreFiles::importNoticeText(Json{{"importNotices", {"One.", "Two."}}}), QStringLiteral("One. Two."));
    // An empty list gives an empty text, which is not the same as no list: the next two checks
    // expect no value at all when the key is missing or the document is not an object.
    EXPECT_EQ(tesk::scoreFiles::importNoticeText(Json{{"importNotices", Json::array()}}), QString());
    EXPECT_FALSE(tesk::scoreFiles::importNoticeText(Json{{"song", Json::object()}}).has_value());
    EXPECT_FALSE(tesk::scoreFiles::importNoticeText(Json::array()).has_value());
    // A notice that is not a string must throw rather than be dropped or turned into text.
    EXPECT_THROW(tesk::scoreFiles::importNoticeText(Json{{"importNotices", {1}}}), std::exception);
}

TEST(ScoreFiles, TaskErrorCrossesAFutureWithItsMessageAndDetails)
{
    // The task returns an int only to give the future a result type; the exception is stored in
    // the future on the worker thread and rethrown in this thread by waitForFinished.
    auto future = QtConcurrent::run([]() -> int {
        throw ScoreTaskError("Broken file", tesk::Json{{"track", 2}});
    });
    // The catch names the concrete type on purpose. An error that crossed the future as something
    // else, such as Qt's QUnhandledException, would pass this handler and fail the test, because
    // its message and details would be out of reach.
    try {
        future.waitForFinished();
        FAIL() << "the task's failure was lost";
    } catch (const ScoreTaskError& error) {
        EXPECT_STREQ(error.what(), "Broken file");
        EXPECT_EQ(error.details.at("track"), 2);
    }
}

TEST(ScoreFiles, LoadingADamagedOrMissingFileFailsAsATaskError)
{
    QTemporaryDir folder;
    const QString damaged = folder.filePath(QStringLiteral("damaged.gp5"));
    QFile file(damaged);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The hex escape ends at the "n", which is no hex digit. Text beginning with a letter from a
    // to f would be read as part of the escape and change the first byte.
    file.write("\x18not a score, only a few bytes");
    file.close();
    for (const QString& path : {damaged, folder.filePath(QStringLiteral("missing.gp5"))}) {
        try {
            tesk::scoreFiles::loadScore(path);
            ADD_FAILURE() << path.toStdString() << " loaded";
        } catch (const ScoreTaskError& error) {
            EXPECT_STRNE(error.what(), "") << path.toStdString();
            // With no place in the score to report, the details are an empty object and not null,
            // so callers can look up keys in them without a separate case.
            EXPECT_EQ(error.details, tesk::Json::object());
        }
    }
}

TEST(ScoreFiles, TheErrorBoxNamesTheFileBeforeTheReadersSentence)
{
    QTemporaryDir folder;
    const QString present = folder.filePath(QStringLiteral("Riff.gp5"));
    // The temporary QFile creates an empty file and closes it at once. Existence is all this test
    // needs, because the reader's sentence is passed in by hand and loadScore is not called.
    ASSERT_TRUE(QFile(present).open(QIODevice::WriteOnly));
    EXPECT_EQ(tesk::scoreFiles::openFailureText(present, QStringLiteral("Truncated score string")),
              QStringLiteral("\"Riff.gp5\" could not be opened. The file may be damaged or not a score.\n\n"
                             "Truncated score string"));
    // A file that is not there is not called damaged.
    EXPECT_EQ(tesk::scoreFiles::openFailureText(folder.filePath(QStringLiteral("Gone.gp5")),
                                                QStringLiteral("Could not open score: No such file or directory")),
              QStringLiteral("\"Gone.gp5\" could not be opened.\n\nCould not open score: No such file or directory"));
}

// A file refused for its size was never read far enough to be called damaged: over the size limit (a sparse file
// of one byte more than 128 MiB) or beyond the memory available.
TEST(ScoreFiles, AFileRefusedForItsSizeIsNotCalledDamaged)
{
    QTemporaryDir folder;
    const QString big = folder.filePath(QStringLiteral("Big.gp5"));
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 128 x 1024 x 1024 is 134217728, so this is the first size over the limit. Growing the file
    // by resize avoids writing that many bytes.
    ASSERT_TRUE(file.resize(134217729));
    file.close();
    try {
        tesk::scoreFiles::loadScore(big);
        ADD_FAILURE() << "a file over the limit loaded";
    } catch (const ScoreTaskError& error) {
        EXPECT_EQ(tesk::scoreFiles::openRefusal(error), tesk::scoreFiles::OpenRefusal::TooLarge);
        // Big.gp5 does exist here, so the sentence about damage is left out because of the refusal
        // passed as third argument, not because the file is missing as in the test before.
        EXPECT_EQ(tesk::scoreFiles::openFailureText(big, tesk::scoreFiles::loadFailureText(error),
                                                    tesk::scoreFiles::openRefusal(error)),
                  QStringLiteral("\"Big.gp5\" could not be opened.\n\nScore exceeds 128 MB limit"));
    }
    // The exception is built by hand instead of exhausting memory; the helpers take it just as
    // they take a ScoreTaskError.
    const std::bad_alloc outOfMemory;
    EXPECT_EQ(tesk::scoreFiles::openFailureText(big, tesk::scoreFiles::loadFailureText(outOfMemory),
                                                tesk::scoreFiles::openRefusal(outOfMemory)),
              QStringLiteral("\"Big.gp5\" could not be opened.\n\nThis score is too large to open with the memory "
                             "available."));
}

// A sound file that holds what the score cannot (here three voices at once on the guitar's staff in its only bar)
// is refused for that, and the box says the file is fine; a damaged file still may be damaged.
TEST(ScoreFiles, ASoundFileIsRefusedForWhatItHoldsNotCalledDamaged)
{
    tesk::gp::test::GpifScoreText trio;
    trio.bars = "<Bar id=\"0\"><Voices>0 0 0</Voices></Bar>";
    // Both archives come from the same score. The second packs only the first 200 characters of
    // its XML, so the text inside breaks off and the reader fails before it can judge the voices.
    const struct {
        const char* name;
        QByteArray bytes;
        bool soundFile;
        QString text;
    } cases[] = {
        {"Trio.gp", tesk::gp::test::archiveOf(trio.xml()), true,
         QStringLiteral("\"Trio.gp\" could not be opened. The file itself is fine, but it holds what this program cannot "
                        "show yet.\n\nMore than two voices play at once on one staff in track 1 (\"Guitar\"), bar\u00A01; a "
                        "staff in this program holds at most two.")},
        {"Cut.gp", tesk::gp::test::archiveOf(trio.xml().left(200)), false,
         QStringLiteral("\"Cut.gp\" could not be opened. The file may be damaged or not a score.")},
    };
    QTemporaryDir folder;
    for (const auto& c : cases) {
        const QString path = folder.filePath(QString::fromUtf8(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        try {
            tesk::scoreFiles::loadScore(path);
            ADD_FAILURE() << c.name << " loaded";
        } catch (const ScoreTaskError& error) {
            const tesk::scoreFiles::OpenRefusal refusal = tesk::scoreFiles::openRefusal(error);
            // Compared as a yes or no, so the damaged file may have any refusal except SoundFile.
            EXPECT_EQ(refusal == tesk::scoreFiles::OpenRefusal::SoundFile, c.soundFile) << c.name;
            const QString text =
                tesk::scoreFiles::openFailureText(path, tesk::scoreFiles::loadFailureText(error), refusal);
            // Only the start is compared: for the cut file the reader's own sentence follows, and
            // its wording is not fixed here.
            EXPECT_TRUE(text.startsWith(c.text)) << c.name << ": " << text.toStdString();
        }
    }
}

}

namespace {

// Gives the file's SHA-256 as lowercase hex, the form saveScore reports, or JSON null when the
// file cannot be opened. Null differs from every hash, so a missing backup fails a comparison with
// a known hash; two nulls are equal, so one side must be known to be a hash.
tesk::Json savedSha(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex().toStdString();
}

TEST(ScoreSaving, NamesAndSuffixes)
{
    // Only the last suffix is replaced, so "Song.Live" survives whole, and the title "T" is
    // ignored because there is a path. Without a path, the next check builds the name from the
    // title.
    EXPECT_EQ(tesk::scoreFiles::suggestedSaveName(QStringLiteral("/a/Song.Live.gp7"), QStringLiteral("T")),
              QStringLiteral("Song.Live.gp5"));
    EXPECT_EQ(tesk::scoreFiles::suggestedSaveName(QString(), QStringLiteral("Untitled")), QStringLiteral("Untitled.gp5"));
    EXPECT_TRUE(tesk::scoreFiles::isGp5Path(QStringLiteral("/a/b.GP5")));
    EXPECT_FALSE(tesk::scoreFiles::isGp5Path(QStringLiteral("/a/b.gp5.bak")));
    EXPECT_FALSE(tesk::scoreFiles::isGp5Path(QString()));
}

TEST(ScoreSaving, BackupKeepsThePreviousFileAndANewTargetGetsNone)
{
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("a.gp5"));
    const tesk::Json document = tesk::newScore::blankDocument();
    const tesk::Json first = tesk::scoreFiles::saveScore(document, target, QString(), true);
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".bak")));
    EXPECT_EQ(first.at("sha256"), savedSha(target));

    // The added bytes make the old file differ from what a save writes. Without them the backup
    // and the new file would have the same hash, and the test could not tell which one was kept.
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("old");
    file.close();
    const tesk::Json before = savedSha(target);
    // The empty source path lets this save overwrite a file that changed since it was written;
    // with a source and its recorded hash the change would be refused, as the last test shows.
    // Saving the same document again must also give the same bytes as the first save.
    tesk::scoreFiles::saveScore(document, target, QString(), true);
    EXPECT_EQ(savedSha(target + QStringLiteral(".bak")), before);
    EXPECT_EQ(savedSha(target), first.at("sha256"));
}

TEST(ScoreSaving, ABackupCutShortByAFullDiskSaysWhyAndTheScoreIsNotSaved)
{
    // A file size limit stands in for a full disk: the backup's write stops part way, as it does when the disk
    // fills.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In the threadsafe style the child process runs this test again from its start, so it makes a
    // folder and target of its own and has to remove them itself.
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("a.gp5"));
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written before the limit is set, and well above it: copying 65536 bytes under a limit of
    // 4096 has to stop part way.
    file.write(QByteArray(65536, 'x'));
    file.close();
    const tesk::Json before = savedSha(target);
    const auto saveBeyondTheLimit = [&] {
        // The limit holds for the whole process and its hard value cannot be raised again without
        // privileges, so it is set only inside the child.
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        // By default this signal ends the process. Ignored, it lets the write fail with an error
        // code instead, which is where "File too large" comes from.
        std::signal(SIGXFSZ, SIG_IGN);
        std::string message = "no failure";
        try {
            tesk::scoreFiles::saveScore(tesk::newScore::blankDocument(), target, QString(), true);
        } catch (const ScoreTaskError& error) {
            message = error.what();
        }
        const bool kept = savedSha(target) == before;
        const bool backup = QFile::exists(target + QStringLiteral(".bak"));
        // The parent sees only the child's exit code and stderr, so the findings travel as text:
        // the target unchanged, no partial backup left, and the message. If the save went through,
        // "no failure" would appear and the pattern would not match.
        std::fprintf(stderr, "kept:%d backup:%d %s\n", int(kept), int(backup), message.c_str());
        // _Exit runs no destructor: the child's scratch folder goes first.
        folder.remove();
        std::_Exit(0);
    };
    EXPECT_EXIT(saveBeyondTheLimit(), ::testing::ExitedWithCode(0),
                "kept:1 backup:0 Could not create automatic backup \".*/a\\.gp5\\.bak\": File too large");
}

// A beat the format cannot hold is refused with its place, which the save-failure box can go to.
TEST(ScoreSaving, ARefusedBeatCarriesItsPlaceToTheWindow)
{
    QTemporaryDir folder;
    tesk::Json document = tesk::newScore::blankDocument();
    // A reference into the document, so the beats pushed below land in the second voice of the
    // first bar.
    tesk::Json& beats = document["song"]["tracks"][0]["measures"][0]["voices"][1]["beats"];
    tesk::Json beat = tesk::editing::defaults().at("Beat");
    beat["status"]["value"] = 2;
    beats.push_back(beat);
    // The first push stored a copy, so this changes the second beat alone. That is why the message
    // must say "beat 2" and not "beat 1".
    beat["duration"]["tuplet"] = tesk::Json{{"$type", "Tuplet"}, {"enters", 2}, {"times", 3}};
    beats.push_back(beat);
    try {
        tesk::scoreFiles::saveScore(document, folder.filePath(QStringLiteral("a.gp5")), QString(), false);
        FAIL() << "saved an unsupported tuplet";
    } catch (const ScoreTaskError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Track 1 (", 0), 0u) << error.what();
        // The message counts from one and the details from zero: voice index 1 is "voice 2" here
        // and stays 1 in the location below.
        EXPECT_NE(std::string(error.what()).find("bar 1, voice 2, beat 2: Unsupported tuplet"), std::string::npos)
            << error.what();
        const tesk::Score score(tesk::newScore::blankDocument());
        const auto place = tesk::scoreFiles::saveFailureLocation(&score, error.details, {0, 0, 0, 0, 1});
        ASSERT_TRUE(place.has_value()) << error.details.dump();
        EXPECT_EQ(place->bar, 0);
        EXPECT_EQ(place->voice, 1);
    }
}

TEST(ScoreSaving, FailureLocationIsOfferedOnlyForPlacesInTheScore)
{
    const tesk::Score score(tesk::newScore::blankDocument());
    const tesk::scoreFiles::SaveLocation cursor{0, 0, 0, 0, 1};
    using tesk::Json;
    const auto inside = tesk::scoreFiles::saveFailureLocation(&score, Json{{"track", 0}, {"bar", 0}, {"voice", 1}, {"string", 3}}, cursor);
    ASSERT_TRUE(inside.has_value());
    EXPECT_EQ(inside->bar, 0);
    EXPECT_EQ(inside->voice, 1);
    EXPECT_EQ(inside->string, 3);
    // In turn: a bar past the end, a track past the end, no place named, a negative bar, and
    // details that are not an object. Each must give no location, without throwing.
    const Json unreachable[] = {Json{{"track", 0}, {"bar", 99}}, Json{{"track", 5}, {"bar", 0}}, Json::object(),
                                Json{{"bar", -1}}, Json::array()};
    for (const Json& details : unreachable)
        EXPECT_FALSE(tesk::scoreFiles::saveFailureLocation(&score, details, cursor).has_value()) << details.dump();
    EXPECT_FALSE(tesk::scoreFiles::saveFailureLocation(nullptr, Json{{"track", 0}}, cursor).has_value());
    // A track without a bar number keeps the cursor's bar, clamped into the track.
    const auto trackOnly =
        tesk::scoreFiles::saveFailureLocation(&score, Json{{"track", 0}}, tesk::scoreFiles::SaveLocation{0, 40, 0, 0, 1});
    ASSERT_TRUE(trackOnly.has_value());
    // A bar of 40 taken from the cursor is clamped to the last one, while the bar 99 named in the
    // details above is refused.
    EXPECT_EQ(trackOnly->bar, score.tracks[0].measures.size() - 1);
}

// A save refused for the file in the target's place, not for the score, says that Save As to another name keeps
// the window's edits (and, where the file changed on disk, that reopening would drop them), and the box offers
// Save As. A refusal of the score itself offers it no more than before.
TEST(ScoreSaving, AFileInTheWayThatRefusesTheSaveOffersSaveAsToKeepTheEdits)
{
    QTemporaryDir folder;
    const QString protectedScore = folder.filePath(QStringLiteral("protected.gp5"));
    const QString opened = folder.filePath(QStringLiteral("opened.gp5"));
    const tesk::Json blank = tesk::newScore::blankDocument();
    tesk::scoreFiles::saveScore(blank, protectedScore, QString(), false);
    ASSERT_TRUE(QFile::setPermissions(protectedScore, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    tesk::Json openedDocument = blank;
    // Records the hash of the file as it was saved; the bytes appended below make the file on disk
    // disagree with it, which is what the save has to notice.
    openedDocument["sourceSha256"] = tesk::scoreFiles::saveScore(blank, opened, QString(), false).at("sha256");
    QFile changed(opened);
    ASSERT_TRUE(changed.open(QIODevice::Append));
    changed.write("saved by another window");
    // Closing flushes the appended bytes, so the save below sees the changed file.
    changed.close();

    const struct {
        const char* name;
        QString target;
        QString source;
        std::string message;
        tesk::scoreFiles::SaveFailureOffer offer;
    } cases[] = {
        {"write-protected", protectedScore, QString(),
         "Could not prepare GP5 save: Existing file \"" + protectedScore.toStdString()
             + "\" is not writable: it is write-protected.\n\nSave As to another name keeps the edits made in this "
               "window.",
         tesk::scoreFiles::SaveFailureOffer::SaveAs},
        {"changed on disk", opened, opened,
         "The opened score changed on disk. Reopen it before saving.\n\nReopening the score would drop the edits "
         "made in this window; Save As to another name keeps them.",
         tesk::scoreFiles::SaveFailureOffer::SaveAs},
        {"not a score file name", folder.filePath(QStringLiteral("song.gp4")), QString(),
         "Scores can only be saved as .gp5 files", tesk::scoreFiles::SaveFailureOffer::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // The document with the recorded hash goes with the source path; the other cases have
            // neither, so they can fail only for their target.
            tesk::scoreFiles::saveScore(c.source.isEmpty() ? blank : openedDocument, c.target, c.source, false);
            ADD_FAILURE() << "saved";
        } catch (const ScoreTaskError& error) {
            EXPECT_EQ(error.what(), c.message);
            EXPECT_EQ(tesk::scoreFiles::saveFailureOffer(error.details, false), c.offer);
        }
    }
}

}
