#pragma once
// The tab browser against the loopback server: a runner that answers every message box and records it, the
// server's addresses as the browser's services, and the user's steps (search, choose a row, open, cancel).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <memory>

#include "online/songsterr_browser.h"
#include "tests/common/loopback_http_server.h"

namespace tesk::testing {

struct BrowserHarness {
    LoopbackHttpServer server;
    QTemporaryDir downloads;
    // "title|text" of every message box, in order.
    QStringList boxes;
    QList<Qt::TextFormat> boxFormats;
    std::unique_ptr<SongsterrBrowser> browser;

    online::ServiceSettings services(int timeoutMs = 5000) const
    {
        online::ServiceSettings settings;
        settings.songsterr = server.url();
        settings.content = server.url(QStringLiteral("/cdn"));
        settings.requestTimeoutMs = timeoutMs;
        return settings;
    }

    online::DialogRunner runner()
    {
        return [this](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            if (box == nullptr) {
                ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
                return int(QDialog::Rejected);
            }
            boxes << box->windowTitle() + QLatin1Char('|') + box->text();
            boxFormats << box->textFormat();
            return int(QMessageBox::Ok);
        };
    }

    SongsterrBrowser& open(int timeoutMs = 5000)
    {
        browser = std::make_unique<SongsterrBrowser>(nullptr, services(timeoutMs), runner(), downloadFolder());
        browser->show();
        return *browser;
    }

    QString downloadFolder() const { return downloads.filePath(QStringLiteral("Downloads")); }

    QStringList savedFiles() const { return QDir(downloadFolder()).entryList(QDir::Files | QDir::Hidden); }

    template <typename T>
    T* child(const char* name) const
    {
        T* found = browser->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QTreeView* results() const { return child<QTreeView>("SongsterrResults"); }
    QString status() const { return child<QLabel>("SongsterrStatus")->text(); }

    void search(const QString& text)
    {
        child<QLineEdit>("SongsterrQuery")->setText(text);
        child<QPushButton>("SongsterrSearch")->click();
    }

    // Chooses the row of a song id and presses "Open in Tesk Rivare".
    void openSong(int songId)
    {
        QTreeView* tree = results();
        const QAbstractItemModel* rows = tree->model();
        for (int i = 0; i < rows->rowCount(); ++i) {
            if (rows->index(i, 1).data(Qt::UserRole).toInt() == songId)
                tree->setCurrentIndex(rows->index(i, 0));
        }
        child<QPushButton>("SongsterrOpen")->click();
    }

    // Presses the progress dialog's Cancel, as the user would.
    void pressCancel() const
    {
        auto* progress = browser->findChild<QProgressDialog*>();
        ASSERT_NE(progress, nullptr);
        auto* button = progress->findChild<QPushButton*>();
        ASSERT_NE(button, nullptr);
        button->click();
    }

    // Runs the event loop until the condition holds or the time is up.
    static bool waitFor(const std::function<bool()>& condition, int ms = 10000)
    {
        const QDeadlineTimer deadline(ms);
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }
};

}
