#pragma once
// The "Tab Browser": searches the online tab service, lists the songs it finds and downloads the chosen one
// as a ".gp5" file, which the window then opens.
#include <QDialog>
#include <QNetworkAccessManager>
#include <QString>
#include <QTreeWidgetItem>

#include "online/blocking_get.h"
#include "online/dialog_runner.h"
#include "online/service_settings.h"
#include "online/songsterr_download.h"
#include "online/songsterr_search.h"

class QLabel;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QTreeWidget;

// One row of the results: relevance, song (its id in Qt::UserRole), artist and track count.
class SongsterrResultItem : public QTreeWidgetItem {
public:
    SongsterrResultItem(int relevance, tesk::online::SearchResult result);
    ~SongsterrResultItem() override;

    // The row's columns answered from its own members: a search lists up to a million rows, and storing each
    // value through setData takes several allocations a row.
    QVariant data(int column, int role) const override;

    // Song and artist in the user's locale, relevance and track count as numbers.
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    int relevance_ = 0;
    tesk::online::SearchResult result_;
};

class SongsterrBrowser : public QDialog {
public:
    explicit SongsterrBrowser(QWidget* parent, tesk::online::ServiceSettings services = {},
                              tesk::online::DialogRunner runDialog = tesk::online::execDialog,
                              QString downloadsFolder = tesk::online::downloadsFolder());
    ~SongsterrBrowser() override;

    // Lists the songs found for the query's text. Does nothing while a request runs.
    void search();
    // The body of a request; progress, when given, cancels it. Throws as blockingGet does.
    QByteArray get(const QUrl& url, QProgressDialog* progress = nullptr,
                   qint64 maximumBytes = tesk::online::maxReplyBytes);
    // Downloads, converts and saves the current row's song, then accepts the dialog. Does nothing while a
    // request runs.
    void download();

    // Closing the browser also stops the request that runs.
    void reject() override;

    // The saved file, once a download has succeeded.
    QString downloadedPath;

private:
    void showError(const QString& message);

    QNetworkAccessManager network;
    QLineEdit* query = nullptr;
    QTreeWidget* results = nullptr;
    QPushButton* openButton = nullptr;
    QLabel* status = nullptr;
    tesk::online::ServiceSettings services;
    tesk::online::DialogRunner runDialog;
    QString downloads;
    tesk::online::InFlight inFlight;
    bool busy = false;
};

namespace tesk::online {

// Fills the results with the records of a search reply, numbered by relevance and sorted in reply order;
// returns the number of rows. Throws the JSON library's error for a body that is not JSON.
int listSearchReply(QTreeWidget& results, const QByteArray& body);

// Runs the browser through the runner; the saved file's path when a song was downloaded, else empty.
QString browseSongsterr(QWidget* parent, const ServiceSettings& services, const DialogRunner& runDialog,
                        const QString& downloadsFolder);

}
