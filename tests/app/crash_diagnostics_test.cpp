/*
 * Follows crash reporting through a full round: a report folder is prepared, a run dies and leaves
 * a reason file, and the next start turns that file into a dated report and offers it in a dialog.
 * cd::prepare stores the folder's paths in the process-wide cd::state(), and
 * cd::collectPreviousCrash takes no argument, so the tests call prepare first. Real crashes happen
 * in death-test children, which leave their reason file for the parent in a SharedFolder.
 * startWith then runs the program's start-up to see whether the dialog appears.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "app/crash_diagnostics.h"
#include "app/previous_crash_dialog.h"
#include "app/startup.h"
#include "tests/common/death_test_folder.h"

namespace cd = tesk::crashDiagnostics;

namespace {

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE needs a function returning void, and its failure leaves only this helper, so the
// calling test goes on. The folder must exist already, because QFile does not create it.
void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Where a death test's parent and child meet: the parent's report folder.
struct SharedFolder : tesk::testing::DeathTestFolder {
    // The threadsafe death test style starts a new process that runs the test body again, so a
    // randomly named temporary folder would differ between parent and child.
    SharedFolder()
        : DeathTestFolder("TESK_CRASH_TEST_FOLDER", QStringLiteral("crash-reports"))
    {
    }
};

// The window start-up builds, reduced to what the previous-crash dialog needs.
struct QuietWindow : tesk::startup::Window {
    QWidget widgetItself;
    QWidget* widget() override { return &widgetItself; }
    void load(const QString&, bool) override {}
    void applyTheme(bool) override {}
    void selectTrack(int) override {}
    int trackCount() const override { return 1; }
    void warn(const QString&, const QString&) override {}
    bool scoreReady() const override { return true; }
    void setUpdateCheck(std::function<void(bool)>) override {}
    void reportMessagesTo(std::function<void(const QString&, const QString&)>) override {}
};

// Starts the program's start-up with a quiet window and the dialog driven by `run`.
void startWith(const cd::PreviousCrash& previous, const QString& settingsFolder,
               std::function<void(QMessageBox&)> run)
{
    tesk::startup::Services services;
    services.settingsPath = [settingsFolder] { return settingsFolder + QStringLiteral("/TeskRivare.ini"); };
    services.makeWindow = [](const QString&) { return std::make_unique<QuietWindow>(); };
    services.updatesEnabled = [](const QString&) { return false; };
    // The program's own dialog code builds the message box, but `run` receives it in place of a
    // user, and the second callback ignores the URL it is given.
    services.showPreviousCrash = [run](const cd::PreviousCrash& crash, QWidget* parent) {
        cd::showPreviousCrashDialog(crash, parent, {run, [](const QUrl&) {}});
    };
    // Start-up gets a real event loop for 200 ms, so work it has queued can run; then the loop
    // ends by itself with code 0.
    services.runEventLoop = [] {
        QTimer::singleShot(200, [] { QCoreApplication::exit(0); });
        return QCoreApplication::exec();
    };
    std::function<void(const QString&)> fileOpenHandler;
    QList<QString> pending;
    tesk::startup::run({}, previous, fileOpenHandler, pending, std::move(services));
}

[[noreturn]] void throwUncaught()
{
    throw std::runtime_error("nobody catches this");
}

// An exception that reaches a noexcept boundary ends in std::terminate, as one leaving a thread would.
void throughNoexcept() noexcept
{
    throwUncaught();
}

}

TEST(CrashDiagnostics, InstallPreparesTheFolderAndRemovesTheStaleOperationFiles)
{
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/deep/crash-reports");
    QDir().mkpath(folder);
    put(folder + QStringLiteral("/operation-in-progress.txt"), "x");
    put(folder + QStringLiteral("/last-operation.txt"), "x");
    QCoreApplication::setApplicationVersion(QString(120, QLatin1Char('v')));

    cd::prepare(folder);

    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/operation-in-progress.txt")));
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/last-operation.txt")));
    // The record keeps 95 of the 120 characters. Building a QByteArray from the char array reads
    // up to the terminator, so this also checks that the cut text still ends with one.
    EXPECT_EQ(QByteArray(cd::state().version), QByteArray(95, 'v'));
    EXPECT_EQ(QByteArray(cd::state().reasonPath), QFile::encodeName(folder + QStringLiteral("/crash-reason.txt")));
    // Preparing only stores this path. An existing reason file is what tells the next start about
    // a crash, so creating one here would report a crash that never happened.
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/crash-reason.txt")));

    cd::prepare(root.path() + QStringLiteral("/made/by/install"));
    EXPECT_TRUE(QFileInfo(root.path() + QStringLiteral("/made/by/install")).isDir());
    // The application version is process-wide, so it is cleared for the tests that follow.
    QCoreApplication::setApplicationVersion(QString());
}

TEST(CrashDiagnostics, APathTooLongForTheBufferIsNotKeptCutOff)
{
    // The 13-character prefix, 5000 letters and the 17 characters of "/crash-reason.txt" make
    // 5030. A cut-off path could name some other file, so the record holds an empty path instead.
    cd::prepare(QStringLiteral("/nonexistent/") + QString(5000, QLatin1Char('d')));
    EXPECT_EQ(cd::state().reasonPath[0], '\0');
}

TEST(CrashDiagnostics, TheReasonFileBecomesADatedReportOnceAndTheDumpMovesBesideIt)
{
    struct Case {
        const char* name;
        bool dump;
    };
    for (const Case& c : {Case{"without dump", false}, Case{"with dump", true}}) {
        QTemporaryDir root;
        const QString folder = root.path() + QStringLiteral("/crash-reports");
        // This has to come before the files are put there: it creates the folder and records where
        // collectPreviousCrash looks.
        cd::prepare(folder);
        put(folder + QStringLiteral("/crash-reason.txt"), "Fatal POSIX signal: 11\nApplication version: 2\n");
        if (c.dump)
            put(folder + QStringLiteral("/last-crash.dmp"), "MDMP");

        const cd::PreviousCrash previous = cd::collectPreviousCrash();

        const QRegularExpression dated(QRegularExpression::anchoredPattern(
            QRegularExpression::escape(folder) + QStringLiteral("/crash-\\d{8}-\\d{6}-\\d{3}\\.txt")));
        EXPECT_TRUE(dated.match(previous.reportPath).hasMatch()) << c.name << " " << previous.reportPath.toStdString();
        // The reason text ends with a line end of its own, so the additional one leaves an empty
        // line before the paths.
        QString expected = QStringLiteral("Tesk Rivare terminated unexpectedly on the previous run.\n\n"
                                          "Fatal POSIX signal: 11\nApplication version: 2\n\n");
        if (c.dump) {
            QString base = previous.reportPath;
            // Dropping the 4 characters of ".txt" leaves the stem that the report and the dump
            // share.
            base.chop(4);
            EXPECT_EQ(previous.dumpPath, base + QStringLiteral(".dmp")) << c.name;
            EXPECT_EQ(contentsOf(previous.dumpPath), "MDMP") << c.name;
            EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/last-crash.dmp"))) << c.name;
            expected += QStringLiteral("Windows minidump: ") + previous.dumpPath + QLatin1Char('\n');
        } else {
            EXPECT_TRUE(previous.dumpPath.isEmpty()) << c.name;
        }
        expected += QStringLiteral("Report: ") + previous.reportPath + QLatin1Char('\n');
        EXPECT_EQ(previous.report, expected) << c.name;
        EXPECT_EQ(contentsOf(previous.reportPath), expected.toUtf8()) << c.name;
        EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/crash-reason.txt"))) << c.name;

        // The second start finds nothing to report; the dated report stays.
        const cd::PreviousCrash again = cd::collectPreviousCrash();
        EXPECT_TRUE(again.report.isEmpty() && again.reportPath.isEmpty()) << c.name;
        EXPECT_TRUE(QFile::exists(previous.reportPath)) << c.name;
    }
}

// Something at the reason path means a crash, and a failed read only leaves the reason text empty.
// The headline's two line ends, the empty text and the closing line end then give the three in a
// row before "Report: ".
TEST(CrashDiagnostics, AnUnreadableReasonFileStillGivesTheHeadline)
{
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/crash-reports");
    cd::prepare(folder);
    // A folder in the reason file's place exists but cannot be read as a file.
    QDir().mkpath(folder + QStringLiteral("/crash-reason.txt"));
    const cd::PreviousCrash previous = cd::collectPreviousCrash();
    EXPECT_TRUE(previous.report.startsWith(
        QStringLiteral("Tesk Rivare terminated unexpectedly on the previous run.\n\n\nReport: ")));
}

TEST(CrashDiagnosticsDeathTest, ACrashedRunLeavesItsReasonAndTheNextStartOffersTheReport)
{
    // This style runs the test binary again for the child, which repeats the body from the start
    // until it reaches its own EXPECT_EXIT. Code before that point therefore runs in both
    // processes.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        void (*crash)();
        int signal;
        QByteArray reason;  // with "%1" for the fault line, checked separately
    };
    // The three cases share the breadcrumb and operation lines and differ at the top. raise()
    // gives no fault address, the bad store gives 0x10 written as 16 digits, and the exception is
    // named as such although the process dies by SIGABRT. Track and bar go in as 0 and are printed
    // as 1.
    const Case cases[] = {
        {"raised segmentation fault", [] { std::raise(SIGSEGV); }, SIGSEGV,
         "Fatal POSIX signal: 11\nApplication version: 9.8.7\nRunning command: Bar_Insert\n"
         "Open score: /scores/song.gp5\n"
         "Active operation: Insert bar\nNested operation: None\nLast stage: Modifying score\nBars: 40\n"
         "Tracks: 2\nTrack: 1\nBar: 1\nUndo history (bytes): 2048\n"},
        {"fault at an address",
         [] {
             // volatile makes the program read the address at run time, so the compiler cannot
             // recognise the store as invalid and drop it.
             volatile std::uintptr_t address = 0x10;
             *reinterpret_cast<volatile int*>(address) = 1;
         },
         SIGSEGV,
         "Fatal POSIX signal: 11\nApplication version: 9.8.7\nFault address: 0x0000000000000010\n"
         "Running command: Bar_Insert\nOpen score: /scores/song.gp5\n"
         "Active operation: Insert bar\nNested operation: None\nLast stage: Modifying score\nBars: 40\n"
         "Tracks: 2\nTrack: 1\nBar: 1\nUndo history (bytes): 2048\n"},
        {"uncaught exception", [] { throughNoexcept(); }, SIGABRT,
         "Uncaught C++ exception (std::terminate)\nApplication version: 9.8.7\nRunning command: Bar_Insert\n"
         "Open score: /scores/song.gp5\n"
         "Active operation: Insert bar\nNested operation: None\nLast stage: Modifying score\nBars: 40\n"
         "Tracks: 2\nTrack: 1\nBar: 1\nUndo history (bytes): 2048\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SharedFolder folder;
        const QString reasonPath = folder.path + QStringLiteral("/crash-reason.txt");
        // The scopes are still alive when the crash hits, so the command is reported as running
        // and the operation as active. KilledBySignal requires the child to die from the signal
        // itself: a handler that wrote the reason and then exited normally would fail here. The
        // empty pattern accepts any error output.
        EXPECT_EXIT(
            {
                QCoreApplication::setApplicationVersion(QStringLiteral("9.8.7"));
                cd::install(folder.path);
                cd::markScoreFile(cd::ScoreActivity::Open, QStringLiteral("/scores/song.gp5"));
                const cd::CommandScope command(QStringLiteral("Bar_Insert"));
                cd::OperationScope operation;
                operation.begin(cd::operation::insertBar, 40, 2, 0, 0, 2048);
                cd::setStage(cd::stage::modifyingScore);
                c.crash();
            },
            ::testing::KilledBySignal(c.signal), "");
        EXPECT_EQ(contentsOf(reasonPath), c.reason);

        // The next start: the reason becomes the report and the dialog offers it.
        cd::prepare(folder.path);
        // The handlers were installed only in the child. This process knows the folder through
        // prepare, which leaves a waiting reason file in place.
        const cd::PreviousCrash previous = cd::collectPreviousCrash();
        EXPECT_FALSE(QFile::exists(reasonPath));
        EXPECT_TRUE(previous.report.contains(QString::fromUtf8(c.reason)));
        QStringList shown;
        startWith(previous, folder.path, [&shown](QMessageBox& box) {
            shown << box.windowTitle() << box.informativeText();
            box.button(QMessageBox::Close)->click();
        });
        // Comparing the whole list also counts the dialogs: none would leave it empty and two
        // would give four entries.
        EXPECT_EQ(shown, (QStringList{QStringLiteral("Previous Tesk Rivare crash"),
                                      QStringLiteral("Report: ") + previous.reportPath}));
        QDir(folder.path).removeRecursively();
    }
}

TEST(CrashDiagnostics, ACleanPreviousRunShowsNoDialogAtStart)
{
    QTemporaryDir root;
    cd::prepare(root.path());
    const cd::PreviousCrash previous = cd::collectPreviousCrash();
    bool shown = false;
    startWith(previous, root.path(), [&shown](QMessageBox&) { shown = true; });
    EXPECT_FALSE(shown);
}

namespace {

// Collects the previous crash on another thread; a reader held by a FIFO is released by opening its other
// end, so that the test fails instead of hanging.
cd::PreviousCrash collectWithin(const QString& fifo, bool& waited)
{
    // std::launch::async forces a real thread; a deferred task would not start before get(), and
    // wait_for would never report it as ready.
    auto task = std::async(std::launch::async, [] { return cd::collectPreviousCrash(); });
    waited = task.wait_for(std::chrono::seconds(10)) != std::future_status::ready;
    if (waited) {
        // With O_NONBLOCK this open fails at once if no reader is there, instead of blocking in
        // its turn. Opening and closing the end gives a held reader its end of file.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    return task.get();
}

}

// A link planted at the reason file's path must not carry another file's text into the report, and a FIFO
// there must not hold the start.
TEST(CrashDiagnostics, OnlyARegularReasonFileIsReadAndNoLinkIsFollowed)
{
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/crash-reports");
    cd::prepare(folder);
    const QString reasonPath = folder + QStringLiteral("/crash-reason.txt");
    put(root.path() + QStringLiteral("/secret.txt"), "private words of another file");
    ASSERT_TRUE(QFile::link(root.path() + QStringLiteral("/secret.txt"), reasonPath));

    bool waited = false;
    const cd::PreviousCrash linked = collectWithin(reasonPath, waited);
    EXPECT_TRUE(linked.report.startsWith(QStringLiteral("Tesk Rivare terminated unexpectedly on the previous run.")));
    EXPECT_FALSE(linked.report.contains(QStringLiteral("private words"))) << linked.report.toStdString();
    EXPECT_FALSE(QFileInfo(reasonPath).isSymLink()) << "the planted link is removed";
    EXPECT_EQ(contentsOf(root.path() + QStringLiteral("/secret.txt")), "private words of another file");

    // mkfifo fails if anything, even a dangling link, has this name, so this step also relies on
    // the link having been removed.
    ASSERT_EQ(::mkfifo(QFile::encodeName(reasonPath).constData(), 0600), 0);
    const cd::PreviousCrash piped = collectWithin(reasonPath, waited);
    EXPECT_FALSE(waited) << "reading the reason file waited on a FIFO";
    EXPECT_TRUE(piped.report.startsWith(QStringLiteral("Tesk Rivare terminated unexpectedly on the previous run.")));
    EXPECT_FALSE(QFileInfo::exists(reasonPath));
}

// The dying program writes its reason only into a regular file: a link planted at the path is not written
// through, and a FIFO there does not hold the crash (the alarm would end the child first).
TEST(CrashDiagnosticsDeathTest, TheReasonIsWrittenOnlyIntoARegularFile)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        bool link;
    };
    for (const Case& c : {Case{"link", true}, Case{"fifo", false}}) {
        SCOPED_TRACE(c.name);
        const SharedFolder folder;
        QDir().mkpath(folder.path);
        const QString reasonPath = folder.path + QStringLiteral("/crash-reason.txt");
        const QString target = folder.path + QStringLiteral("/target.txt");
        // The child repeats this body and finds the parent's link or FIFO in place. Creating it
        // again would fail, and the failed ASSERT would end the child before it crashes. isSymLink
        // is asked separately because exists() follows links and says no when the target is gone.
        if (!QFileInfo(reasonPath).isSymLink() && !QFileInfo::exists(reasonPath)) {
            put(target, "left alone");
            if (c.link)
                ASSERT_TRUE(QFile::link(target, reasonPath));
            else
                ASSERT_EQ(::mkfifo(QFile::encodeName(reasonPath).constData(), 0600), 0);
        }
        EXPECT_EXIT(
            {
                cd::install(folder.path);
                ::alarm(10);
                std::raise(SIGSEGV);
            },
            ::testing::KilledBySignal(SIGSEGV), "");
        EXPECT_EQ(contentsOf(target), "left alone");
        // Neither install nor the crash removes the link; that is left to collectPreviousCrash at
        // the next start.
        if (c.link) {
            EXPECT_TRUE(QFileInfo(reasonPath).isSymLink());
        }
        QDir(folder.path).removeRecursively();
    }
}
