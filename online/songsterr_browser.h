#pragma once
// The "Tab Browser": searches the online tab service, lists the songs it finds and downloads the chosen one
// as a ".gp5" file, which the window then opens.
#include <QDialog>
#include <QNetworkAccessManager>
#include <QString>

#include "online/blocking_get.h"
#include "online/dialog_runner.h"
#include "online/service_settings.h"
#include "online/songsterr_download.h"
#include "online/songsterr_search.h"

class QLabel;
class QLineEdit;
class QProgressDialog;
class QPushButton;
class QTreeView;
class SongsterrResultModel;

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
    // A box with the failure's sentence, and its detail on a "Details" line.
    void showError(const std::exception& error);
    // Open is offered while a row is current.
    void showOpenable();

    QNetworkAccessManager network;
    QLineEdit* query = nullptr;
    QTreeView* results = nullptr;
    SongsterrResultModel* resultModel = nullptr;
    QPushButton* openButton = nullptr;
    QLabel* status = nullptr;
    tesk::online::ServiceSettings services;
    tesk::online::DialogRunner runDialog;
    QString downloads;
    tesk::online::InFlight inFlight;
    bool busy = false;
};

namespace tesk::online {

// "1 result", "0 results", "12 results".
QString resultCountText(int count);

// Shows the records of a search reply in the results (giving them a result model when they have none),
// numbered by relevance and in reply order; returns the number of rows. Throws the JSON library's error for a
// body that is not JSON.
int listSearchReply(QTreeView& results, const QByteArray& body);

// Runs the browser through the runner; the saved file's path when a song was downloaded, else empty.
QString browseSongsterr(QWidget* parent, const ServiceSettings& services, const DialogRunner& runDialog,
                        const QString& downloadsFolder);

}
