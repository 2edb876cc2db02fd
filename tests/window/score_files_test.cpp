#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <stdexcept>

#include "model/score.h"
#include "window/score_files.h"

namespace {

TEST(ScoreFiles, OpeningAcceptsScoreSuffixesInAnyCaseOnly)
{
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
    EXPECT_EQ(tesk::scoreFiles::importNoticeText(Json{{"importNotices", Json::array()}}), QString());
    EXPECT_FALSE(tesk::scoreFiles::importNoticeText(Json{{"song", Json::object()}}).has_value());
    EXPECT_FALSE(tesk::scoreFiles::importNoticeText(Json::array()).has_value());
    EXPECT_THROW(tesk::scoreFiles::importNoticeText(Json{{"importNotices", {1}}}), std::exception);
}

TEST(ScoreFiles, TaskErrorCrossesAFutureWithItsMessageAndDetails)
{
    auto future = QtConcurrent::run([]() -> int {
        throw ScoreTaskError("Broken file", tesk::Json{{"track", 2}});
    });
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
    file.write("\x18not a score, only a few bytes");
    file.close();
    for (const QString& path : {damaged, folder.filePath(QStringLiteral("missing.gp5"))}) {
        try {
            tesk::scoreFiles::loadScore(path);
            ADD_FAILURE() << path.toStdString() << " loaded";
        } catch (const ScoreTaskError& error) {
            EXPECT_STRNE(error.what(), "") << path.toStdString();
            EXPECT_EQ(error.details, tesk::Json::object());
        }
    }
}

}
