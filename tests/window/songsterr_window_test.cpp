/*
 * Follows a song from a search to an open score, with one loopback server standing in for both the
 * search service and the content host. The test writes the server's addresses into a settings
 * file, builds a main window on that file and scripts the browser dialog that the menu command
 * opens. The dialog's download path is then compared with the window's current file, and the
 * loaded score with the served JSON.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeView>
#include <QUuid>

#include <memory>

#include "model/json.h"
#include "model/score.h"
#include "online/songsterr_browser.h"
#include "tests/common/loopback_http_server.h"
#include "tests/window/window_test_app.h"
#include "window/main_window.h"

namespace {

using tesk::Json;
using tesk::testing::HttpReply;

// Builds one track with a single bar and a single voice, its four beats holding one note each at
// frets 0, 2, 3 and 5. Only the name differs between calls, so the name alone tells the tracks
// apart in the checks.
QByteArray notation(const char* name)
{
    Json beats = Json::array();
    for (int fret : {0, 2, 3, 5})
        beats.push_back(Json{{"type", 4}, {"notes", Json::array({Json{{"string", 0}, {"fret", fret}}})}});
    const Json track{{"name", name}, {"instrumentId", 29}, {"tuning", {64, 59, 55, 50, 45, 40}},
                     {"measures", Json::array({Json{{"voices", Json::array({Json{{"beats", beats}}})}}})}};
    return QByteArray::fromStdString(track.dump());
}

TEST(SongsterrWindow, TheDownloadedSongOpensInTheWindow)
{
    tesk::testing::windowApplication();
    QTemporaryDir folder;
    // Declared before the window, so the server is destroyed after it.
    tesk::testing::LoopbackHttpServer server;
    // A title of its own, so that the file this test saves is found and removed again.
    const std::string title = "Window " + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toStdString();
    server.route("/api/search", HttpReply::json(R"([{"id": 5, "title": "Any", "artist": "Band"}])"));
    // The title differs from the "Any" of the search result, so the title check at the end passes
    // only if this reply supplies it. The two empty track objects match the two notation routes,
    // whose paths hold id 5, revision 2, image "pic" and the track's index.
    const Json meta{{"revisionId", 2}, {"image", "pic"}, {"artist", "Band"}, {"title", title},
                    {"tracks", Json::array({Json::object(), Json::object()})}};
    server.route("/api/meta/5", HttpReply::json(QByteArray::fromStdString(meta.dump())));
    server.route("/cdn/5/2/pic/0.json", HttpReply::json(notation("Lead")));
    server.route("/cdn/5/2/pic/1.json", HttpReply::json(notation("Rhythm")));

    const QString settingsPath = folder.filePath(QStringLiteral("TeskRivare.ini"));
    {
        // The inner block ends the QSettings object's life, which writes its values to disk before
        // the window is given the path.
        QSettings settings(settingsPath, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Online/SongsterrService"), server.url().toString());
        settings.setValue(QStringLiteral("Online/SongsterrContent"), server.url(QStringLiteral("/cdn")).toString());
    }
    MainWindow window(settingsPath, QCoreApplication::applicationDirPath() + QStringLiteral("/assets/"));
    window.systemDark = [] { return false; };
    QStringList messages;
    window.showInformation = [&](const QString& t, const QString& text) { messages << t + ": " + text; };
    window.showWarning = [&](const QString& t, const QString& text) { messages << t + "! " + text; };
    window.askSaveChanges = [](const QString&) { return tesk::newScore::Answer::Discard; };

    QString saved;
    window.modalRunner.setScript([&](QDialog& dialog) {
        // A message box is recorded and closed here, so it fails the check on messages instead of
        // blocking the run.
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            messages << box->windowTitle() + "| " + box->text();
            box->done(QMessageBox::Ok);
            return;
        }
        auto* browser = dynamic_cast<SongsterrBrowser*>(&dialog);
        if (browser == nullptr) {
            ADD_FAILURE() << "unexpected dialog " << dialog.windowTitle().toStdString();
            return;
        }
        browser->findChild<QLineEdit*>(QStringLiteral("SongsterrQuery"))->setText(QStringLiteral("band"));
        browser->findChild<QPushButton*>(QStringLiteral("SongsterrSearch"))->click();
        auto* results = browser->findChild<QTreeView*>(QStringLiteral("SongsterrResults"));
        // The rows are read straight after the click, with no event loop run in between, so the
        // search must be complete when click() returns. Without a row, saved stays empty and the
        // assertion on it fails.
        if (results->model()->rowCount() == 0)
            return;
        results->setCurrentIndex(results->model()->index(0, 0));
        browser->findChild<QPushButton*>(QStringLiteral("SongsterrOpen"))->click();
        saved = browser->downloadedPath;
    });
    window.dispatch(QStringLiteral("Tools_BrowseSongsterr"), QStringLiteral("&Browse Songsterr..."));

    const QDeadlineTimer deadline(30000);
    // Loading may outlast the dispatch, so events are pumped until it ends or 30 seconds pass.
    while (window.loading && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Checked first and without stopping the test, so the message texts are printed even if a
    // later assertion ends it.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_TRUE(saved.startsWith(tesk::online::downloadsFolder()));
    EXPECT_EQ(window.currentPath, saved);
    ASSERT_NE(window.score, nullptr);
    EXPECT_EQ(window.score->title, title);
    EXPECT_EQ(window.score->artist, "Band");
    ASSERT_EQ(window.score->tracks.size(), 2u);
    EXPECT_EQ(window.score->tracks[0].name, "Lead");
    EXPECT_EQ(window.score->tracks[1].name, "Rhythm");
    EXPECT_EQ(window.score->tracks[0].instrument, 29);
    QFile::remove(saved);
}

}
