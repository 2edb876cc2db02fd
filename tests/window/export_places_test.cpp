// Where exports go, through the window's commands with every dialog answered by a script: the first export of a
// score starts beside the score, whatever the export folder says, and later ones where the last one went; a PNG
// export asks about the numbered pages it will replace, never about the name typed that it does not write; and
// what a killed export left beside the pages is cleared by the next one.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "common/corpus_folder.h"
#include "common/modal_script.h"
#include "export/staged_files.h"
#include "window/main_window.h"
#include "window/quiet_window.h"

namespace {

using tesk::testing::press;

// A copy of a corpus score in a folder of its own, opened in the window as a user opens it.
struct ExportPlaces : ::testing::Test {
    QTemporaryDir folder;
    QStringList messages;
    std::unique_ptr<MainWindow> window;
    QString scoreFolder;

    void SetUp() override
    {
        window = tesk::testing::quietWindow(folder.filePath(QStringLiteral("TeskRivare.ini")), messages);
        scoreFolder = folder.filePath(QStringLiteral("scores"));
        QDir().mkpath(scoreFolder);
    }

    void open(const char* corpusFile)
    {
        const QString copy = QDir(scoreFolder).filePath(QFileInfo(QLatin1String(corpusFile)).fileName());
        ASSERT_TRUE(QFile::copy(corpusFolder() + QLatin1Char('/') + QLatin1String(corpusFile), copy))
            << "the score corpus is missing " << corpusFile;
        window->load(copy, true);
        const QDeadlineTimer deadline(30000);
        while (window->loading && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(window->loading);
        ASSERT_EQ(window->currentPath, copy) << messages.join(QLatin1Char('\n')).toStdString();
    }

    void run(const char* id, std::function<void(QDialog&)> script)
    {
        window->modalRunner.setScript(std::move(script));
        window->dispatch(QLatin1String(id), QLatin1String(id));
        window->modalRunner.setScript({});
    }

    QString made(const char* name)
    {
        const QString path = folder.filePath(QLatin1String(name));
        QDir().mkpath(path);
        return path;
    }
};

// The folder the export's file dialog opened in, as its proposed file shows it; the dialog is answered with
// `chosen` (cancelled when empty), and the export's own dialog before it is confirmed.
std::function<void(QDialog&)> fileDialogSeen(QString& seenFolder, const QString& chosen)
{
    return [&seenFolder, chosen](QDialog& dialog) {
        if (auto* files = dynamic_cast<QFileDialog*>(&dialog)) {
            seenFolder = QFileInfo(files->selectedFiles().value(0)).absolutePath();
            if (chosen.isEmpty())
                files->reject();
            else
                tesk::testing::chooseFile(*files, chosen);
            return;
        }
        if (dialog.objectName() == QLatin1String("AsciiExportDialog")) {
            press(dialog, QDialogButtonBox::Save);
            dialog.reject();
            return;
        }
        press(dialog, QDialogButtonBox::Ok);
    };
}

TEST_F(ExportPlaces, TheFirstExportOfAScoreStartsBesideItAndLaterOnesWhereTheLastOneWent)
{
    QSettings(folder.filePath(QStringLiteral("TeskRivare.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("Files/ExportFolder"), made("earlier exports"));
    open("gp5/Key.gp5");
    for (const char* id : {"File_Export_MIDI", "File_Export_PDF", "File_Export_PNG", "File_Export_ASCII"}) {
        QString seen;
        run(id, fileDialogSeen(seen, QString()));
        EXPECT_EQ(seen, scoreFolder) << id;
    }

    const QString exports = made("exports");
    QString seen;
    run("File_Export_PDF", fileDialogSeen(seen, QDir(exports).filePath(QStringLiteral("key.pdf"))));
    ASSERT_TRUE(QFileInfo::exists(QDir(exports).filePath(QStringLiteral("key.pdf"))))
        << messages.join(QLatin1Char('\n')).toStdString();
    for (const char* id : {"File_Export_MIDI", "File_Export_PNG", "File_Export_ASCII"}) {
        run(id, fileDialogSeen(seen, QString()));
        EXPECT_EQ(seen, exports) << id;
    }

    // Another score opened afterwards starts beside itself again.
    open("gp5/001_Funky_Guy.gp5");
    run("File_Export_MIDI", fileDialogSeen(seen, QString()));
    EXPECT_EQ(seen, scoreFolder);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// The page files of a PNG export of `count` pages named "canon.png", numbered as a file list sorts them.
QStringList pageNames(int count)
{
    QStringList names;
    const int digits = count >= 10 ? 2 : 1;
    for (int page = 1; page <= count; ++page)
        names << QStringLiteral("canon-%1.png").arg(page, digits, 10, QLatin1Char('0'));
    return names;
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(ExportPlaces, APngExportAsksAboutTheNumberedPagesItReplaces)
{
    open("gp5/canon.gp5");
    const int count = static_cast<int>(window->createPrintPage(0, false)->pages.size());
    ASSERT_GE(count, 10) << "pages numbered with two digits";
    const QStringList pages = pageNames(count);
    const QDir place(made("pages"));
    for (const QString& page : pages) {
        QFile file(place.filePath(page));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("older page");
    }
    const QString chosen = place.filePath(QStringLiteral("canon.png"));

    struct Answer {
        const char* name;
        bool replace;
    };
    for (const Answer answer : {Answer{"Cancel keeps the older pages", false}, Answer{"Replace writes them", true}}) {
        SCOPED_TRACE(answer.name);
        QStringList questions;
        bool fileDialogAsks = true;
        run("File_Export_PNG", [&](QDialog& dialog) {
            if (auto* files = dynamic_cast<QFileDialog*>(&dialog)) {
                fileDialogAsks = !files->testOption(QFileDialog::DontConfirmOverwrite);
                tesk::testing::chooseFile(*files, chosen);
                return;
            }
            auto& box = dynamic_cast<QMessageBox&>(dialog);
            questions << box.windowTitle() + QStringLiteral(": ") + box.text();
            (answer.replace ? box.button(QMessageBox::Yes) : box.button(QMessageBox::Cancel))->click();
        });
        EXPECT_FALSE(fileDialogAsks) << "no question about canon.png, which is never written";
        ASSERT_EQ(questions.size(), 1);
        // A long run of pages is named by its ends.
        const QString listed = count <= 4 ? QStringList(pages.mid(0, count - 1)).join(QStringLiteral(", "))
                                                + QStringLiteral(" and ") + pages.back()
                                          : pages[0] + QStringLiteral(", ") + pages[1] + QStringLiteral(" \u2026 ")
                                                + pages.back();
        EXPECT_EQ(questions[0], QStringLiteral("Export PNG: %1 files already exist in \"%2\": %3. Do you want to "
                                               "replace them?")
                                    .arg(QString::number(count), QDir::toNativeSeparators(place.path()), listed));
        EXPECT_FALSE(questions[0].contains(QStringLiteral("\"canon.png\"")));
        for (const QString& page : pages) {
            if (answer.replace)
                EXPECT_FALSE(QImage(place.filePath(page)).isNull()) << page.toStdString();
            else
                EXPECT_EQ(contents(place.filePath(page)), QByteArray("older page")) << page.toStdString();
        }
        EXPECT_FALSE(place.exists(QStringLiteral("canon.png")));
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ExportPlaces, TheNextPngExportClearsWhatAKilledOneLeftBeside)
{
    open("gp5/canon.gp5");
    const QDir place(made("pages"));
    // What a PNG export killed while it moved its pages in leaves: its hidden folder holding a new page and the
    // older page it had moved aside. Its process has ended: no process can have a number beyond the system's
    // highest.
    QFile limit(QStringLiteral("/proc/sys/kernel/pid_max"));
    ASSERT_TRUE(limit.open(QIODevice::ReadOnly));
    const qint64 ended = limit.readAll().trimmed().toLongLong() + 1;
    QString killed = tesk::stagingPrefix();
    killed.replace(QRegularExpression(QStringLiteral("-\\d+-$")), QStringLiteral("-%1-").arg(ended));
    killed += QStringLiteral("aB3xY9");
    ASSERT_TRUE(place.mkdir(killed));
    const auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    ASSERT_TRUE(write(place.filePath(killed + QStringLiteral("/new-score-2.png")), "half a set"));
    ASSERT_TRUE(write(place.filePath(killed + QStringLiteral("/old-score-1.png")), "the user's page"));
    // A folder of this kind that a running process owns stays: the first process always runs.
    QString running = killed;
    running.replace(QStringLiteral("-%1-").arg(ended), QStringLiteral("-1-"));
    ASSERT_TRUE(place.mkdir(running));

    run("File_Export_PNG", [&](QDialog& dialog) {
        if (auto* files = dynamic_cast<QFileDialog*>(&dialog))
            tesk::testing::chooseFile(*files, place.filePath(QStringLiteral("canon.png")));
        else
            dynamic_cast<QMessageBox&>(dialog).button(QMessageBox::Yes)->click();
    });
    EXPECT_FALSE(place.exists(killed));
    EXPECT_EQ(contents(place.filePath(QStringLiteral("score-1.png"))), QByteArray("the user's page"))
        << "the page moved aside comes back where nothing took its place";
    EXPECT_FALSE(place.exists(QStringLiteral("score-2.png")));
    EXPECT_TRUE(place.exists(running));
    const QStringList hidden = place.entryList({QStringLiteral(".*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_EQ(hidden, QStringList{running}) << "no staging folder of this export is left";
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

}
