// Running out of memory while a score loads ends in the "Score error" message and leaves the previous score in
// place: no allocation that fails during a load may end the program. The failures are forced by an allocator
// that fails one chosen allocation, in a child process so that a fault shows as its death, not as a crashed run.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "model/score.h"
#include "tests/common/corpus_folder.h"
#include "tests/window/failing_allocator.h"
#include "tests/window/window_test_app.h"
#include "window/main_window.h"
#include "window/files/score_files.h"

namespace {

using tesk::testing::FailingThreads;

QString corpusScore(const char* relative)
{
    return corpusFolder() + QLatin1Char('/') + QLatin1String(relative);
}

// Loads the file once while counting its allocations of at least `minimumSize` bytes, then once for each of up
// to `points` of them spread over the load, failing that one. Returns a line naming every failure point that
// did not end in the out-of-memory message (an abort ends the process instead).
std::string sweepLoadFailures(const QString& path, std::size_t minimumSize, std::int64_t points)
{
    tesk::testing::failAllocation(0, minimumSize);
    const std::shared_ptr<tesk::Score> first = tesk::scoreFiles::loadScore(path);
    const std::int64_t total = tesk::testing::stopFailingAllocations();
    if (total == 0)
        return "the load made no allocation of that size";
    std::string faults;
    const std::int64_t step = std::max<std::int64_t>(1, total / points);
    for (std::int64_t ordinal = 1; ordinal <= total; ordinal += step) {
        tesk::testing::failAllocation(ordinal, minimumSize);
        std::string outcome = "opened";
        // The score lives until the failing allocation is disarmed: freeing it is no part of the load.
        std::shared_ptr<tesk::Score> loaded;
        try {
            loaded = tesk::scoreFiles::loadScore(path);
        } catch (const ScoreTaskError& error) {
            outcome = error.what();
        } catch (const std::exception& error) {
            outcome = std::string("unconverted: ") + error.what();
        }
        tesk::testing::stopFailingAllocations();
        const bool expected = tesk::testing::allocationFailed() ? outcome == tesk::scoreFiles::tooLargeToOpen
                                                                : outcome == "opened";
        if (!expected)
            faults += " [" + std::to_string(ordinal) + ": " + outcome + "]";
    }
    return faults;
}

struct SweepCase {
    const char* name;
    const char* file;
    std::size_t minimumSize;
    std::int64_t points;
};

void PrintTo(const SweepCase& sweep, std::ostream* out)
{
    *out << sweep.file << ", allocations of at least " << sweep.minimumSize << " bytes";
}

class LoadOutOfMemory : public ::testing::TestWithParam<SweepCase> {
};

TEST_P(LoadOutOfMemory, EveryFailedAllocationEndsInTheTooLargeMessage)
{
    if (!tesk::testing::allocationsCanFail())
        GTEST_SKIP() << "operator new is the thread sanitizer's here";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString path = corpusScore(GetParam().file);
    ASSERT_TRUE(QFileInfo::exists(path)) << "corpus score missing: " << path.toStdString() << " (set TESK_CORPUS)";
    const auto sweep = [&] {
        const std::string faults = sweepLoadFailures(path, GetParam().minimumSize, GetParam().points);
        std::fprintf(stderr, "faults:%s\n", faults.empty() ? " none" : faults.c_str());
        std::_Exit(faults.empty() ? 0 : 1);
    };
    EXPECT_EXIT(sweep(), ::testing::ExitedWithCode(0), "faults: none");
}

// Large allocations are where memory runs out first: the growing arrays of a score and of the file's element tree.
// Small ones fail too when memory is gone; they land inside a half-built document, whose destruction must not
// allocate.
INSTANTIATE_TEST_SUITE_P(CorpusScores, LoadOutOfMemory,
                         ::testing::Values(SweepCase{"Gp5LargeAllocations", "gp5/canon.gp5", 4096, 10},
                                           SweepCase{"GpxLargeAllocations", "gpx/full-song.gpx", 4096, 30},
                                           SweepCase{"GpLargeAllocations", "gp/serenade.gp", 4096, 60},
                                           SweepCase{"Gp5EveryAllocation", "gp5/canon.gp5", 1, 40},
                                           SweepCase{"GpEveryAllocation", "gp/serenade.gp", 1, 40}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LoadOutOfMemoryWindow, ScoreErrorSaysTheScoreIsTooLargeAndKeepsThePreviousScore)
{
    if (!tesk::testing::allocationsCanFail())
        GTEST_SKIP() << "operator new is the thread sanitizer's here";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QString previousPath = corpusScore("gp5/strings.gp5");
    const QString path = corpusScore("gp5/canon.gp5");
    ASSERT_TRUE(QFileInfo::exists(previousPath) && QFileInfo::exists(path)) << "corpus scores missing (set TESK_CORPUS)";
    const auto loadFailingOnItsThread = [&] {
        tesk::testing::windowApplication();
        QTemporaryDir folder;
        QStringList warnings;
        MainWindow window(folder.filePath(QStringLiteral("TeskRivare.ini")),
                          QCoreApplication::applicationDirPath() + QStringLiteral("/assets/"));
        window.systemDark = [] { return false; };
        window.showWarning = [&](const QString& title, const QString& text) { warnings << title + "! " + text; };
        window.askSaveChanges = [](const QString&) { return tesk::newScore::Answer::Discard; };
        const auto waitForLoad = [&] {
            const QDeadlineTimer deadline(30000);
            while (window.loading && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        };
        window.load(previousPath, false);
        waitForLoad();
        const auto previous = window.score;
        // The load task's first large allocation; the window's own thread is left alone.
        tesk::testing::failAllocation(1, 4096, FailingThreads::OtherThanArming);
        window.load(path, false);
        waitForLoad();
        tesk::testing::stopFailingAllocations();
        const bool kept = window.score == previous && previous != nullptr
            && window.currentPath == QFileInfo(previousPath).absoluteFilePath();
        std::fprintf(stderr, "failed:%d kept:%d warnings:%s\n", int(tesk::testing::allocationFailed()), int(kept),
                     qPrintable(warnings.join(QLatin1Char('|'))));
        // _Exit runs no destructor: the child's scratch folder goes first.
        folder.remove();
        std::_Exit(0);
    };
    EXPECT_EXIT(loadFailingOnItsThread(), ::testing::ExitedWithCode(0),
        "failed:1 kept:1 warnings:Score error! \"canon\\.gp5\" could not be opened\\..*"
        "This score is too large to open with the memory available\\.");
}

}
