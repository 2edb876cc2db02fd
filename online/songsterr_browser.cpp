/*
 * Runs the tab browser dialog: a search fills the result table, and opening a row downloads the
 * song, converts and saves it, then accepts the dialog with the path in downloadedPath. Both
 * operations fetch through get, which waits in a nested event loop, so clicks and Cancel still
 * arrive while they run. The busy flag keeps a second operation from starting then, and inFlight
 * carries a cancel to the request. Failures travel as exceptions up to search or download, which
 * show them; a cancel ends without a message.
 */
#include "online/songsterr_browser.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QItemSelectionModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <typeinfo>
#include <vector>

#include "online/search_result_model.h"
#include "online/songsterr_convert.h"
#include "online/songsterr_members.h"
#include "online/url_policy.h"

using tesk::Json;
using tesk::online::NotationSource;
using tesk::online::RequestCancelled;
using tesk::online::SearchResult;

namespace {

// Marks the browser busy for one search or download, so that a second one does not start meanwhile.
class BusyScope {
public:
    // The destructor clears the flag on every way out, including early returns and exceptions; a
    // flag left set would block all later searches and downloads.
    explicit BusyScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~BusyScope() { flag_ = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& flag_;
};

// A reply that is not JSON is what the server sent instead of the data asked for: whatThatIs says, in the
// user's words, what was expected; the parser's own text is the detail.
Json parseReply(const QByteArray& body, const char* whatThatIs)
{
    // Turns the parser's exception into a ServiceFailure, so showError can put the plain sentence
    // first and the parser's words under Details.
    try {
        return Json::parse(body.constData(), body.constData() + body.size());
    } catch (const Json::exception& error) {
        throw tesk::online::ServiceFailure(whatThatIs, QString::fromUtf8(error.what()));
    }
}

const char* const notASongList = "The server sent something that is not a song list.";
const char* const notASong = "The server sent something that is not a song.";

}

SongsterrBrowser::SongsterrBrowser(QWidget* parent, tesk::online::ServiceSettings services,
                                   tesk::online::DialogRunner runDialog, QString downloadsFolder)
    : QDialog(parent),
      services(std::move(services)),
      runDialog(std::move(runDialog)),
      downloads(std::move(downloadsFolder))
{
    setObjectName(QStringLiteral("SongsterrBrowser"));
    setWindowTitle(QStringLiteral("Tab Browser"));
    resize(790, 490);

    auto* layout = new QVBoxLayout(this);
    auto* searchRow = new QHBoxLayout;
    query = new QLineEdit(this);
    query->setObjectName(QStringLiteral("SongsterrQuery"));
    query->setPlaceholderText(QStringLiteral("Search by artist or song"));
    auto* searchButton = new QPushButton(QStringLiteral("Search"), this);
    searchButton->setObjectName(QStringLiteral("SongsterrSearch"));
    searchRow->addWidget(query);
    searchRow->addWidget(searchButton);
    layout->addLayout(searchRow);

    results = new QTreeView(this);
    results->setObjectName(QStringLiteral("SongsterrResults"));
    resultModel = new SongsterrResultModel(results);
    // Set before the rest: the header has no sections to configure until the model brings its
    // columns, and setModel creates the selection model that the connections below attach to.
    results->setModel(resultModel);
    results->setRootIsDecorated(false);
    results->setSelectionBehavior(QAbstractItemView::SelectRows);
    results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row is one line of text; a view that knows that lays out a long result list without measuring it.
    results->setUniformRowHeights(true);
    QHeaderView* header = results->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    header->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    results->setSortingEnabled(true);
    results->sortByColumn(0, Qt::AscendingOrder);
    layout->addWidget(results);

    status = new QLabel(this);
    status->setObjectName(QStringLiteral("SongsterrStatus"));
    status->setTextFormat(Qt::PlainText);
    layout->addWidget(status);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    // The button box's accepted signal is not connected, so this button only starts a download;
    // the dialog is accepted once the song has been saved.
    openButton = buttons->addButton(QStringLiteral("Open in Tesk Rivare"), QDialogButtonBox::AcceptRole);
    openButton->setObjectName(QStringLiteral("SongsterrOpen"));
    openButton->setEnabled(false);
    layout->addWidget(buttons);

    // Enter in the query presses the default button, Search, once: a search of its own for the line's Enter
    // would start a second one after the first, through the same key reaching the dialog.
    searchButton->setDefault(true);
    connect(searchButton, &QPushButton::clicked, this, [this] { search(); });
    connect(results->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { showOpenable(); });
    connect(results->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { showOpenable(); });
    connect(results, &QTreeView::doubleClicked, this, [this] { download(); });
    connect(openButton, &QPushButton::clicked, this, [this] { download(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

SongsterrBrowser::~SongsterrBrowser() = default;

// Fetches one address and lets the progress dialog's Cancel, if there is one, abort it. The
// connection lasts for this request only and is removed on success and on failure, so a song of
// many tracks does not pile up one connection per track.
QByteArray SongsterrBrowser::get(const QUrl& url, QProgressDialog* progress, qint64 maximumBytes)
{
    QMetaObject::Connection cancel;
    if (progress != nullptr)
        cancel = connect(progress, &QProgressDialog::canceled, this, [this] { inFlight.cancel(); });
    try {
        QByteArray body = tesk::online::blockingGet(network, url, maximumBytes, services.requestTimeoutMs, inFlight);
        disconnect(cancel);
        return body;
    } catch (...) {
        disconnect(cancel);
        throw;
    }
}

void SongsterrBrowser::reject()
{
    // Closing may happen while search or download waits in its nested loop further up the stack;
    // the cancel makes that wait end and the operation unwind. With nothing running it only sets
    // the flag, which the next operation resets.
    inFlight.cancel();
    QDialog::reject();
}

void SongsterrBrowser::showOpenable()
{
    // Goes by the current row, the same one that download opens, not by the selection.
    openButton->setEnabled(results->currentIndex().isValid());
}

void SongsterrBrowser::showError(const std::exception& error)
{
    QString text = QString::fromUtf8(error.what());
    // Only a ServiceFailure carries a detail; other exceptions show their what() text alone.
    if (const auto* failure = dynamic_cast<const tesk::online::ServiceFailure*>(&error);
        failure != nullptr && !failure->detail.isEmpty())
        text += QStringLiteral("\n\nDetails: ") + failure->detail;
    tesk::online::showMessage(runDialog, this, QMessageBox::Warning, QStringLiteral("Error"), text);
}

void SongsterrBrowser::search()
{
    // A click or Enter can arrive from inside the nested loop of a running search or download. It
    // has to stop here, before reset, which would otherwise clear a cancel meant for the running
    // operation.
    if (busy)
        return;
    const QString text = query->text().trimmed();
    if (text.isEmpty())
        return;
    const BusyScope scope(busy);
    inFlight.reset();
    status->setText(QStringLiteral("Searching…"));
    resultModel->clear();
    // Called by hand because a model reset drops the current row without the selection model
    // emitting its signals.
    showOpenable();
    try {
        const QByteArray body = get(tesk::online::serviceUrl(services.songsterr, QStringLiteral("/api/search"),
                                                             tesk::online::searchQuery(text)));
        int found = 0;
        // A reply can fail to parse or lack the expected structure; both end as a JSON exception
        // here and are reported as something that is not a song list.
        try {
            found = tesk::online::listSearchReply(*results, body);
        } catch (const Json::exception& error) {
            throw tesk::online::ServiceFailure(notASongList, QString::fromUtf8(error.what()));
        }
        status->setText(tesk::online::resultCountText(found));
    } catch (const RequestCancelled&) {
        // RequestCancelled is a std::exception as well, so its handler has to stand before the
        // general one, or a cancel would be shown as a failed search.
        status->clear();
    } catch (const std::exception& error) {
        status->setText(QStringLiteral("Search failed"));
        showError(error);
    }
    showOpenable();
}

void SongsterrBrowser::download()
{
    if (busy)
        return;
    const QModelIndex current = results->currentIndex();
    if (!current.isValid())
        return;
    // The current cell may be in any column, while the id is kept in the song column only.
    const int songId = current.siblingAtColumn(1).data(Qt::UserRole).toInt();
    const BusyScope scope(busy);
    inFlight.reset();

    QProgressDialog progress(QStringLiteral("Loading notation…"), QStringLiteral("Cancel"), 0, 1, this);
    progress.setWindowTitle(QStringLiteral("Tab Browser"));
    progress.setMinimumDuration(0);
    // With auto close and auto reset on, reaching the maximum after the last track would reset and
    // hide the dialog while the song is still being converted and saved.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setWindowModality(Qt::WindowModal);
    progress.setValue(0);
    try {
        const Json meta = parseReply(get(tesk::online::metadataUrl(services.songsterr, songId), &progress), notASong);
        const NotationSource source = tesk::online::notationSource(meta);
        // The range was 0 to 1 while the track count was unknown; from here one step stands for
        // one track.
        progress.setMaximum(source.trackCount);
        progress.setValue(0);
        std::vector<Json> notations;
        notations.reserve(std::size_t(source.trackCount));
        // All tracks share this budget, and each reply has its own cap besides. With a budget of
        // 100 and a reply cap of 40, two tracks of 40 leave 20, so the third may bring at most 20.
        // The metadata is not counted.
        qint64 budget = tesk::online::maxSongBytes;
        for (int track = 1; track <= source.trackCount; ++track) {
            // Both are asked because setValue on a modal progress dialog processes events: a
            // Cancel pressed there falls between two requests, when get has no connection that
            // would pass it to inFlight.
            if (inFlight.cancelled() || progress.wasCanceled())
                return;
            progress.setLabelText(QStringLiteral("Downloading track %1 of %2…").arg(track).arg(source.trackCount));
            // The label counts tracks from 1, the address from 0, so the first track is fetched as
            // 0.
            const QByteArray body = get(tesk::online::notationUrl(services.content, songId, source, track - 1),
                                        &progress, std::min(tesk::online::maxReplyBytes, budget));
            budget -= body.size();
            // Appended in track order, so entry 0 belongs to the first track when convert receives
            // the list.
            notations.push_back(parseReply(body, notASong));
            progress.setValue(track);
        }
        const Json document = songsterrNative::convert(meta, notations);
        // Stored before accept, since browseSongsterr reads the path once the dialog has returned
        // Accepted. If converting or saving throws, the dialog stays open with the old results.
        downloadedPath = tesk::online::saveDownloadedSong(document, downloads, songsterrNative::text(meta, "artist"),
                                                          songsterrNative::text(meta, "title"));
        // Closing a progress dialog emits canceled; get has removed its connection by now, so this
        // does not count as a cancel.
        progress.close();
        accept();
    } catch (const RequestCancelled&) {
    } catch (const std::exception& error) {
        // Closed first, so the window-modal progress is gone before the message box opens.
        progress.close();
        showError(error);
    }
}

namespace tesk::online {

QString resultCountText(int count)
{
    // Zero takes the plural: "0 results".
    return count == 1 ? QStringLiteral("1 result") : QStringLiteral("%1 results").arg(count);
}

int listSearchReply(QTreeView& results, const QByteArray& body)
{
    // Reuses the view's model when it is of the right type, as in the browser; replacing it would
    // also replace the selection model and lose the connections made to it. Another view gets a
    // model of its own, owned by that view.
    auto* model = dynamic_cast<SongsterrResultModel*>(results.model());
    if (model == nullptr) {
        model = new SongsterrResultModel(&results);
        results.setModel(model);
    }
    // The body is parsed before setResults runs, so when searchResults throws the model keeps the
    // rows it had.
    model->setResults(searchResults(body));
    // The rows come in relevance order, which the header then shows.
    results.header()->setSortIndicator(0, Qt::AscendingOrder);
    return model->rowCount();
}

QString browseSongsterr(QWidget* parent, const ServiceSettings& services, const DialogRunner& runDialog,
                        const QString& downloadsFolder)
{
    SongsterrBrowser browser(parent, services, runDialog, downloadsFolder);
    // An empty runner falls back to exec. The path is copied out before the browser is destroyed,
    // and a result other than Accepted gives an empty string.
    const int result = runDialog ? runDialog(browser) : browser.exec();
    return result == QDialog::Accepted ? browser.downloadedPath : QString();
}

}
