// A crash inside the bar insertion leaves a report that names the insertion, its first redo and the stage it
// reached.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstdlib>
#include <memory>

#include "app/crash_diagnostics.h"
#include "model/score.h"
#include "tests/common/death_test_folder.h"
#include "tests/model/score_builder.h"
#include "tests/window/window_test_app.h"
#include "view/score_page.h"
#include "window/main_window.h"

namespace {

namespace cd = tesk::crashDiagnostics;

TEST(BarInsertionCrashDeathTest, AReportNamesTheInsertionItsRedoAndTheStage)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const tesk::testing::DeathTestFolder shared("TESK_BAR_CRASH_FOLDER", QStringLiteral("crash-reports"));
    const QString folder = shared.path;
    EXPECT_EXIT(
        {
            tesk::testing::windowApplication();
            cd::install(folder);
            // The settings go beside the reports, in the parent's folder: the child dies with no chance to clear its own.
            MainWindow window(QFileInfo(folder).dir().filePath(QStringLiteral("TeskRivare.ini")),
                              QCoreApplication::applicationDirPath() + QStringLiteral("/assets/"));
            tesk::testing::ScoreBuilder builder;
            builder.bar().bar();
            window.installScore(std::make_shared<tesk::Score>(builder.document()), true);
            // The page lays itself out again while the insertion updates the notation: that is where it dies.
            window.scorePage->onLayoutChanged = [] { std::abort(); };
            window.dispatch(QStringLiteral("Bar_InsertAfter"), QStringLiteral("Insert Bar After"));
        },
        ::testing::KilledBySignal(SIGABRT), "");
    QFile reason(folder + QStringLiteral("/crash-reason.txt"));
    ASSERT_TRUE(reason.open(QIODevice::ReadOnly));
    const QByteArray text = reason.readAll();
    EXPECT_TRUE(text.contains("Running command: Bar_InsertAfter\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("Active operation: Insert bar\nNested operation: Redo insert bar\n"
                              "Last stage: Updating notation\nBars: 2\nTracks: 1\nTrack: 1\nBar: 1\n"))
        << text.toStdString();
}

}
