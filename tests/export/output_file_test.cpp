// Exports on a disk that fills part way: a file size limit in a child process stands in for the full disk, so the
// writes stop where they would. The older files stay byte for byte, nothing of the failed export remains, and the
// message names the file and the reason.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include <sys/resource.h>
#include <utime.h>

#include "export/ascii_tab.h"
#include "export/output_file.h"
#include "export/page_output.h"
#include "export/print_fixture.h"
#include "export/staged_files.h"

namespace {

using tesk::Json;
using namespace tesk::testing;

// Every file of a folder, hidden ones and folders included, with its bytes (folders as "<folder>").
std::map<QString, QByteArray> folderContents(const QString& path)
{
    std::map<QString, QByteArray> contents;
    const QDir folder(path);
    for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QFile file(entry.filePath());
        contents[entry.fileName()] = entry.isDir() || !file.open(QIODevice::ReadOnly) ? QByteArray("<folder>") : file.readAll();
    }
    return contents;
}

QByteArray olderBytes(const QString& name)
{
    return "older export " + name.toUtf8() + QByteArray(3000, '#');
}

// The exports a limit stops: each writes into `target` in a folder that already holds an older export.
struct LimitCase {
    const char* name;
    const char* what;      // the start of the message
    QString fileName;      // the chosen file
    int olderPages;        // older files of this export's names in the folder (pages of a set, or the file itself)
    std::function<void(const QString& target)> run;
    std::function<long long(const QString& scratchTarget)> limit; // a size limit that stops this export part way
};

long long largestFile(const QString& folder)
{
    long long largest = 0;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files))
        largest = std::max(largest, entry.size());
    return largest;
}

long long smallestFile(const QString& folder)
{
    long long smallest = -1;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files))
        smallest = smallest < 0 ? entry.size() : std::min(smallest, entry.size());
    return smallest;
}

// A score whose bars grow denser towards the end, so that the pages of its PNG export grow in size and a limit
// between the smallest and the largest stops the set part way, after some pages were written.
Json densePagesDocument()
{
    ScoreBuilder builder;
    for (int b = 0; b < 40; ++b) {
        builder.bar();
        for (int i = 0; i < 8; ++i) {
            Json chord = beat(duration(8), {note(1 + i % 6, (b + i) % 15)});
            for (int string = 1; b >= 20 && string <= 6; ++string)
                if (string != 1 + i % 6)
                    chord["notes"].push_back(note(string, (b * string + i) % 20));
            builder.beat(chord);
        }
    }
    Json document = builder.take();
    document["song"]["title"] = "Export Fixture";
    return document;
}

TEST(ExportOnAFullDisk, OlderFilesStayAndTheMessageSaysWhereAndWhy)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const LimitCase cases[] = {
        {"Pdf", "Could not write the PDF export", "score.pdf", 1,
         [](const QString& target) {
             PrintFixture fixture(printDocument(24), true);
             tesk::pageOutput::writePdf(*fixture.page, fixture.screen->score->document.at("song"), target);
         },
         [](const QString&) { return 16384LL; }},
        {"PngPages", "Could not write the PNG export", "score.png", 4,
         [](const QString& target) {
             PrintFixture fixture(densePagesDocument(), false);
             tesk::pageOutput::writePngPages(*fixture.page, target);
         },
         [](const QString& scratch) { return (smallestFile(QFileInfo(scratch).path()) + largestFile(QFileInfo(scratch).path())) / 2; }},
        {"AsciiTab", "Could not write the tablature", "score.txt", 1,
         [](const QString& target) { tesk::asciiTab::save(target, QString(20000, QLatin1Char('-'))); },
         [](const QString&) { return 4096LL; }},
    };
    for (const LimitCase& c : cases) {
        const auto exportBeyondTheLimit = [&c] {
            QTemporaryDir scratch;
            QTemporaryDir folder;
            const QString target = folder.filePath(c.fileName);
            // The older export: the file itself, or a set of pages of the names this export writes.
            c.run(scratch.filePath(c.fileName));
            const int pages = static_cast<int>(QDir(scratch.path()).entryList(QDir::Files).size());
            for (const QString& name : QDir(scratch.path()).entryList(QDir::Files)) {
                QFile older(folder.filePath(name));
                older.open(QIODevice::WriteOnly);
                older.write(olderBytes(name));
            }
            const auto before = folderContents(folder.path());
            const long long size = c.limit(scratch.filePath(c.fileName));
            // Some pages of a set fit under the limit and some do not, so the failure comes part way.
            const bool partWay = pages == 1 || smallestFile(scratch.path()) <= size;
            const rlimit limit{static_cast<rlim_t>(size), static_cast<rlim_t>(size)};
            setrlimit(RLIMIT_FSIZE, &limit);
            std::signal(SIGXFSZ, SIG_IGN);
            std::string message = "no failure";
            try {
                c.run(target);
            } catch (const std::runtime_error& error) {
                message = error.what();
            }
            const bool kept = folderContents(folder.path()) == before;
            const std::size_t at = message.find(QDir::toNativeSeparators(folder.path()).toStdString());
            const bool namesAPath = at != std::string::npos;
            if (namesAPath)
                message.replace(at, folder.path().size(), "<folder>");
            std::fprintf(stderr, "pages:%d part-way:%d kept:%d %s\n", pages, int(partWay), int(kept), message.c_str());
            // _Exit runs no destructor: the child's scratch folders go first.
            scratch.remove();
            folder.remove();
            std::_Exit(0);
        };
        const std::string expected = std::string("pages:") + std::to_string(c.olderPages) + " part-way:1 kept:1 " + c.what
                                     + " to \"<folder>/score[-0-9]*\\.(pdf|png|txt)\": File too large\\.";
        EXPECT_EXIT(exportBeyondTheLimit(), ::testing::ExitedWithCode(0), expected) << c.name;
    }
}

}

namespace {

// A page that cannot be moved into place (a folder holds its name): the pages moved before it are taken out
// again and the older page of their name comes back.
TEST(StagedFiles, APageThatCannotBeMovedInTakesTheSetBack)
{
    QTemporaryDir folder;
    const auto path = [&](const char* name) { return folder.filePath(QLatin1String(name)); };
    {
        QFile older(path("a-1.png"));
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.write("older page 1");
    }
    ASSERT_TRUE(QDir(folder.path()).mkpath("a-2.png/inside"));
    const auto before = folderContents(folder.path());
    const QString what = QStringLiteral("Could not write the PNG export");
    try {
        tesk::StagedFiles staged(folder.path(), what, path("a.png"));
        staged.add(path("a-1.png"), "new page 1");
        staged.add(path("a-2.png"), "new page 2");
        staged.add(path("a-3.png"), "new page 3");
        staged.commit();
        ADD_FAILURE() << "moved into place";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), "Could not write the PNG export to \"" + path("a-2.png").toStdString() + "\": Is a directory.");
    }
    EXPECT_EQ(folderContents(folder.path()), before);
}

}

namespace {

// Staging folders beside a PNG export's pages: those whose export is gone are cleared, an older page that waited
// there going back where nothing took its place; everything else in the folder is left as it is.
TEST(StagedFiles, OnlyStagingFoldersNoExportUsesAreCleared)
{
    QTemporaryDir folder;
    const QDir place(folder.path());
    QFile limit(QStringLiteral("/proc/sys/kernel/pid_max"));
    ASSERT_TRUE(limit.open(QIODevice::ReadOnly));
    // No process can have a number beyond the system's highest; the first process always runs.
    const QString ended = QString::number(limit.readAll().trimmed().toLongLong() + 1);
    QString ours = tesk::stagingPrefix();
    ours.chop(1);
    const QString host = ours.section(QLatin1Char('-'), 2, -2);
    ASSERT_FALSE(host.isEmpty()) << ours.toStdString();
    const auto staging = [&](const QString& machine, const QString& process) {
        return QStringLiteral(".tesk-export-%1-%2-Ab12Cd").arg(machine, process);
    };
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(place.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    const auto age = [&](const QString& name, int days) {
        const std::time_t then = QDateTime::currentDateTime().addDays(-days).toSecsSinceEpoch();
        const utimbuf times{then, then};
        return ::utime(QFile::encodeName(place.filePath(name)).constData(), &times) == 0;
    };

    const QString killed = staging(host, ended);
    ASSERT_TRUE(place.mkdir(killed));
    ASSERT_TRUE(write(killed + QStringLiteral("/new-a-2.png"), "new page 2"));
    ASSERT_TRUE(write(killed + QStringLiteral("/old-a-1.png"), "older page 1"));
    ASSERT_TRUE(write(killed + QStringLiteral("/old-a-3.png"), "older page 3"));
    ASSERT_TRUE(write(QStringLiteral("a-3.png"), "new page 3, already moved in"));
    const QString running = staging(host, QStringLiteral("1"));
    const QString otherMachineOld = staging(QStringLiteral("elsewhere"), QStringLiteral("42"));
    const QString otherMachineNew = staging(QStringLiteral("yonder"), QStringLiteral("42"));
    for (const QString& name : {running, otherMachineOld, otherMachineNew, QStringLiteral(".a-Xy12Zw")})
        ASSERT_TRUE(place.mkdir(name));
    ASSERT_TRUE(age(otherMachineOld, 2));
    ASSERT_TRUE(age(otherMachineNew, 0));
    // A link named like a staging folder leads elsewhere: nothing is followed.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), place.filePath(staging(host, ended + QStringLiteral("0")))));
    QFile kept(QDir(elsewhere.path()).filePath(QStringLiteral("keep.txt")));
    ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
    kept.close();

    tesk::removeStaleStaging(folder.path());
    EXPECT_FALSE(place.exists(killed));
    EXPECT_FALSE(place.exists(otherMachineOld));
    for (const QString& name : {running, otherMachineNew, QStringLiteral(".a-Xy12Zw")})
        EXPECT_TRUE(place.exists(name)) << name.toStdString();
    EXPECT_TRUE(QFileInfo(place.filePath(staging(host, ended + QStringLiteral("0")))).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(kept.fileName()));
    const auto contents = folderContents(folder.path());
    EXPECT_EQ(contents.at(QStringLiteral("a-1.png")), QByteArray("older page 1"));
    EXPECT_EQ(contents.at(QStringLiteral("a-3.png")), QByteArray("new page 3, already moved in"));
    EXPECT_EQ(contents.count(QStringLiteral("a-2.png")), 0u);
}

}
