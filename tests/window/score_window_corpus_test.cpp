// Opening every real-world score through the window, the GUI staying responsive while a large score loads, and
// a save through the window that keeps a backup and reads back as the same score.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <iostream>
#include <memory>

#include "formats/gp/song_codec.h"
#include "model/score.h"
#include "tests/formats/gp/codec_song_builder.h"
#include "tests/window/window_test_app.h"
#include "view/score_page.h"
#include "window/main_window.h"
#include "tests/common/corpus_folder.h"

namespace {

// Gives the SHA-256 as 64 lowercase hex digits, the form the tests compare with the document's
// "sourceSha256". A file that can't be opened gives an empty array, which no real digest equals.
QByteArray fileSha(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

// Builds windows whose dialogs are answered by lambdas, so a test runs with nobody at the screen.
// Messages shown by the window land in `warnings`, and the tests clear it or expect it empty. The
// lambdas hold `this`, so a window must not outlive the fixture; the tests keep theirs in a local
// variable.
struct ScoreWindow : ::testing::Test {
    QTemporaryDir folder;
    QStringList warnings;

    std::unique_ptr<MainWindow> makeWindow()
    {
        // Must come first: a widget can't be constructed, nor applicationDirPath() be asked,
        // before the application object exists.
        tesk::testing::windowApplication();
        auto window = std::make_unique<MainWindow>(folder.filePath(QStringLiteral("TeskRivare.ini")),
                                                   QCoreApplication::applicationDirPath() + QStringLiteral("/assets/"));
        window->systemDark = [] { return false; };
        // The separator tells the two kinds of box apart in one list: ": " follows an information
        // title, "! " a warning title. The corpus test relies on it to recognise a refusal.
        window->showInformation = [this](const QString& title, const QString& text) { warnings << title + ": " + text; };
        window->showWarning = [this](const QString& title, const QString& text) { warnings << title + "! " + text; };
        window->askSaveChanges = [](const QString&) { return tesk::newScore::Answer::Discard; };
        window->chooseScoreFile = [](bool, const QString&) { return QString(); };
        // Returning false declines whatever the box offers, so a failed save ends there and shows
        // up in `warnings`.
        window->askSaveFailure = [this](const QString& message, const QString& detail, tesk::scoreFiles::SaveFailureOffer) {
            warnings << QStringLiteral("Save failed! %1|%2").arg(message, detail);
            return false;
        };
        return window;
    }

    // Takes the flag as a pointer to member, so one loop serves both `loading` and `saving`.
    // Events have to be processed here because the flag is cleared from the event loop; sleeping
    // instead would run into the deadline. False means the flag was still set after 60 seconds.
    static bool waitUntil(MainWindow& window, bool MainWindow::*busy)
    {
        const QDeadlineTimer deadline(60000);
        while (window.*busy && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !(window.*busy);
    }

    // Returns the full path, or an empty string if the file can't be opened or was written short,
    // so a caller has to check the result before loading it.
    QString writeFile(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        return path;
    }
};

// One window takes the files in turn, so each is opened over whatever the one before left. A
// refusal is not a failure in itself: it must show exactly one error box and leave score, title
// and recent list as they were. Refused files are listed in the output, and the test asks only
// that at least one file opened.
TEST_F(ScoreWindow, EveryCorpusFileOpensAndShowsOrIsRefusedKeepingThePreviousScore)
{
    const QString root = corpusFolder();
    ASSERT_TRUE(QDir(root).exists()) << "corpus folder " << root.toStdString() << " not found; set TESK_CORPUS";
    QStringList files;
    QDirIterator it(root, {"*.gp3", "*.gp4", "*.gp5", "*.gpx", "*.gp"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // The directory iterator promises no order. Sorting makes every run open the files in the same
    // sequence, which matters because each is checked against the state left by the previous one.
    files.sort();
    ASSERT_FALSE(files.isEmpty()) << "corpus folder " << root.toStdString() << " holds no scores";

    auto window = makeWindow();
    window->show();
    QStringList refused;
    int opened = 0;
    for (const QString& path : files) {
        const std::string name = QDir(root).relativeFilePath(path).toStdString();
        SCOPED_TRACE(name);
        // Score, title and recent list are noted before the load, to be compared if the file is
        // refused.
        const auto previous = window->score;
        const QString title = window->windowTitle();
        const QStringList recent = window->recentScores();
        warnings.clear();
        window->load(path, false);
        ASSERT_TRUE(waitUntil(*window, &MainWindow::loading));
        // A box of either kind leads into this branch, so an unexpected information box fails the
        // title check below instead of passing as an opened score.
        if (!warnings.isEmpty()) {
            ASSERT_EQ(warnings.size(), 1) << warnings.join('\n').toStdString();
            EXPECT_TRUE(warnings.first().startsWith(QStringLiteral("Score error! "))) << warnings.first().toStdString();
            EXPECT_EQ(window->score, previous);
            EXPECT_EQ(window->windowTitle(), title);
            EXPECT_EQ(window->recentScores(), recent);
            // mid(13) cuts the prefix "Score error! ", which is 13 characters long, and leaves the
            // reason alone.
            refused << QString::fromStdString(name) + QStringLiteral(" (") + warnings.first().mid(13) + ')';
            continue;
        }
        ++opened;
        ASSERT_NE(window->score, nullptr);
        EXPECT_NE(window->score, previous);
        EXPECT_FALSE(window->score->tracks.empty());
        EXPECT_EQ(window->currentPath, QFileInfo(path).absoluteFilePath());
        ASSERT_NE(window->scorePage, nullptr);
        // A score can be read and still fail to lay out, so the page's own error text is checked
        // as well as its pages and rows.
        EXPECT_TRUE(window->scorePage->layoutError.empty()) << window->scorePage->layoutError;
        EXPECT_FALSE(window->scorePage->pages.empty());
        EXPECT_FALSE(window->scorePage->rows.empty());
    }
    std::cout << "Opened " << opened << " of " << files.size() << " corpus files; refused " << refused.size()
              << (refused.isEmpty() ? "" : ":\n  ") << refused.join(QStringLiteral("\n  ")).toStdString() << '\n';
    RecordProperty("refused", refused.join(QStringLiteral("; ")).toStdString());
    EXPECT_GT(opened, 0);
}

TEST_F(ScoreWindow, TimerEventsArriveWhileALargeScoreLoads)
{
    // About 20,000 one-note beats in 10 tracks: long enough to load that a 5 ms timer fires many times.
    const QString path =
        writeFile(QStringLiteral("large.gp5"), tesk::gp::encodeSongBytes(tesk::gp::testing::quarterNoteSong(20000, 10)));
    ASSERT_FALSE(path.isEmpty());
    auto window = makeWindow();
    int ticksWhileRunning = 0;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Counts a tick only while the background work is running, so ticks before the load or
        // during its finishing steps on the GUI thread can't satisfy the test.
        if (window->loading && window->loadWatcher.isRunning())
            ++ticksWhileRunning;
    });
    timer.start();
    window->load(path, false);
    // load() must return with the work still going on; a load done inside the call would have
    // cleared the flag already.
    ASSERT_TRUE(window->loading);
    ASSERT_TRUE(waitUntil(*window, &MainWindow::loading));
    timer.stop();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    ASSERT_NE(window->score, nullptr);
    EXPECT_EQ(window->score->tracks.size(), 10u);
    // Three ticks of a 5 ms timer need only about 15 ms of running work, a low bar that leaves
    // room for a fast machine.
    EXPECT_GE(ticksWhileRunning, 3);
}

// Saves twice to one name, reopens the file and saves it under another name, comparing hashes at
// each stage. Every step uses the file or score left by the one before, so their order matters.
TEST_F(ScoreWindow, ASaveWithBackupsOnMatchesItsShaKeepsTheOldFileAndReadsBackTheSame)
{
    auto window = makeWindow();
    const QString source = corpusFolder() + QStringLiteral("/gp5/strings.gp5");
    ASSERT_TRUE(QFile::exists(source)) << source.toStdString() << " not found; set TESK_CORPUS";
    window->load(source, false);
    ASSERT_TRUE(waitUntil(*window, &MainWindow::loading));
    ASSERT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    window->preferences.automaticBackup = true;
    const QString target = folder.filePath(QStringLiteral("song.gp5"));
    const QString copy = folder.filePath(QStringLiteral("copy.gp5"));

    // A first save makes the file; a new file has nothing to back up.
    window->saveTo(target);
    ASSERT_TRUE(waitUntil(*window, &MainWindow::saving));
    ASSERT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_FALSE(QFile::exists(target + QStringLiteral(".bak")));
    const QByteArray first = fileSha(target);

    // Saving over it keeps the file as it was in ".bak", and the document carries the new file's hash.
    window->saveTo(target);
    ASSERT_TRUE(waitUntil(*window, &MainWindow::saving));
    ASSERT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_EQ(fileSha(target + QStringLiteral(".bak")), first);
    const std::string saved = fileSha(target).toStdString();
    EXPECT_EQ(window->score->document.value("sourceSha256", std::string()), saved);
    // The save remembers the score as the first recent one, the last file and its folder as the last folder.
    {
        // Reads the same INI file that makeWindow() gave the window, so this checks what was
        // stored and not only the preferences in memory. value(0) gives an empty string for an
        // empty list, so a missing entry fails the comparison without stopping the program.
        const QSettings settings(folder.filePath(QStringLiteral("TeskRivare.ini")), QSettings::IniFormat);
        EXPECT_EQ(settings.value(QStringLiteral("Files/RecentScores")).toStringList().value(0), QDir::cleanPath(target));
        EXPECT_EQ(settings.value(QStringLiteral("Startup/LastFile")).toString(), target);
        EXPECT_EQ(settings.value(QStringLiteral("Files/LastFolder")).toString(), QFileInfo(target).absolutePath());
        EXPECT_EQ(window->preferences.lastFile, target);
    }
    // Holds the old score across the reload, since the checks below still read its tracks.
    const auto before = window->score;

    // Reopened, the score is the one saved: saving it again writes the same bytes.
    window->load(target, false);
    ASSERT_TRUE(waitUntil(*window, &MainWindow::loading));
    ASSERT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    ASSERT_NE(window->score, before);
    EXPECT_EQ(window->score->tracks.size(), before->tracks.size());
    // The track counts are compared by EXPECT, which lets the test go on when they differ, so the
    // loop stops at the shorter list.
    for (std::size_t t = 0; t < before->tracks.size() && t < window->score->tracks.size(); ++t)
        EXPECT_EQ(window->score->tracks[t].measures.size(), before->tracks[t].measures.size()) << "track " << t;
    // Goes to a new name so that the target stays as saved, and its hash is compared with that of
    // the second save.
    window->saveTo(copy);
    ASSERT_TRUE(waitUntil(*window, &MainWindow::saving));
    ASSERT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    EXPECT_EQ(fileSha(copy).toStdString(), saved);
}

}
