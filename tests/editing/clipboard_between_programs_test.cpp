// Bars copied in one running editor paste equal in another: two programs on a real X server, one putting a
// "bars" packet on the system clipboard and keeping it, the other pasting it at the end of its own score.
#include "tests/common/child_program.h"
#include "tests/model/score_builder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <vector>

namespace {

using tesk::Json;

Json readJsonFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray bytes = file.readAll();
    return Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
}

// A measure as it reads in any bar: its own bar index and the absolute starts of its beats taken out.
Json placeFree(Json measure, long long barStart)
{
    measure.erase("headerIndex");
    for (Json& voice : measure["voices"])
        for (Json& beat : voice["beats"])
            beat["start"] = beat["start"].get<long long>() - barStart;
    return measure;
}

TEST(ClipboardBetweenPrograms, BarsCopiedInOneEditorPasteEqualInAnother)
{
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xauth")).isEmpty())
        GTEST_SKIP() << "xvfb-run and xauth (Debian xvfb, xauth) are needed for a real X server";
    const QString peer = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("clipboard_peer"));
    ASSERT_TRUE(QFile::exists(peer)) << peer.toStdString();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Both programs on one server: the copying one in the background, serving the clipboard until the pasting one
    // is done.
    const tesk::testing::ChildRun both = tesk::testing::runChildProgram(
        xvfbRun,
        {QStringLiteral("-a"), QStringLiteral("sh"), QStringLiteral("-c"),
         QStringLiteral("\"$0\" copy \"$1\" & copier=$!; \"$0\" paste \"$1\"; status=$?; "
                        "wait $copier || status=1; exit $status"),
         peer, folder.path()},
        120000, {environment.toStringList(), true});
    ASSERT_TRUE(both.started) << both.error.toStdString();
    ASSERT_TRUE(both.inTime) << "the two editors did not finish";
    ASSERT_TRUE(both.exitedNormally);
    ASSERT_EQ(both.exitCode, 0) << both.out.toStdString();

    const Json copied = readJsonFile(folder.filePath(QStringLiteral("copied.json")));
    const Json pasted = readJsonFile(folder.filePath(QStringLiteral("pasted.json")));
    ASSERT_TRUE(copied.is_object());
    ASSERT_TRUE(pasted.is_object());
    EXPECT_EQ(pasted["first"], 10);
    EXPECT_EQ(pasted["barCount"], 13);
    ASSERT_EQ(pasted["headers"].size(), 3u);
    ASSERT_EQ(pasted["measures"].size(), 2u);
    std::vector<int> leadFrets;
    for (std::size_t bar = 0; bar < 3; ++bar) {
        SCOPED_TRACE(bar);
        Json copiedHeader = copied["headers"][bar];
        Json pastedHeader = pasted["headers"][bar];
        const long long copiedStart = copiedHeader["start"];
        const long long pastedStart = pastedHeader["start"];
        EXPECT_EQ(pastedHeader["number"], 11 + static_cast<int>(bar));
        for (Json* header : {&copiedHeader, &pastedHeader}) {
            header->erase("number");
            header->erase("start");
        }
        EXPECT_EQ(pastedHeader, copiedHeader);
        for (std::size_t track = 0; track < 2; ++track)
            EXPECT_EQ(placeFree(pasted["measures"][track][bar], pastedStart),
                      placeFree(copied["measures"][track][bar], copiedStart));
        leadFrets.push_back(pasted["measures"][0][bar]["voices"][0]["beats"][0]["notes"][0]["value"]);
    }
    EXPECT_EQ(leadFrets, (std::vector<int>{11, 12, 13})) << "bars 2 to 4 of the copying editor's score";
}

}
