/*
 * Runs the browser window against a local test server and follows a download from the opened song
 * to the saved file. The fixture's serve sets up the replies for search, metadata and notation.
 * Its download method then searches, opens the song and returns the paths requested from there on.
 * Tests replace single routes or hook into onRequest to act midway, then look at the message
 * boxes, the saved files and the dialog's result. A test must call serve and open before download.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include "formats/gp/read_score.h"
#include "model/score.h"
#include "online/songsterr_download.h"
#include "tests/online/browser_harness.h"
#include "tests/online/songsterr_fixtures.h"

namespace {

using tesk::Json;
using tesk::testing::HttpReply;
using tesk::testing::TrackBuilder;

constexpr int songId = 77;

QByteArray compact(const Json& value)
{
    return QByteArray::fromStdString(value.dump());
}

// The track entries are empty because their number is what counts here: track names and notes come
// from the notation files. The colon in the title is there to test the file name, where it cannot
// stay.
Json threeTrackMeta()
{
    return Json{{"revisionId", 42}, {"image", "img-1.v2"}, {"artist", "The Band"}, {"title", "Song: Three"},
                {"tracks", Json::array({Json::object(), Json::object(), Json::object()})}};
}

// The harness supplies the server, the browser window and the list of message boxes shown, each
// box written as its kind, a bar and its text.
class SongsterrDownload : public ::testing::Test, public tesk::testing::BrowserHarness {
public:
    // The service lists the song; its metadata and notation files are served as given.
    void serve(const Json& meta, int tracks, const QByteArray& notationRoot = "/cdn/77/42/img-1.v2/")
    {
        server.route("/api/search", HttpReply::json(compact(Json::array({Json{{"id", songId}, {"title", "Song"}}}))));
        server.route("/api/meta/77", HttpReply::json(compact(meta)));
        // Track files are numbered from 0 but the names inside from 1, so "2.json" holds "Track
        // 3". With 0 tracks only search and metadata are served, and a test can add its own
        // notation.
        for (int i = 0; i < tracks; ++i) {
            TrackBuilder track;
            track.set("name", "Track " + std::to_string(i + 1)).plainBars(2);
            server.route(notationRoot + QByteArray::number(i) + ".json", HttpReply::json(compact(track.build())));
        }
    }

    // Searches and opens the song; the paths the server was asked for afterwards.
    QList<QByteArray> download()
    {
        search(QStringLiteral("song"));
        // Counting from here leaves out the search request, so the returned list starts with the
        // metadata. It is read as soon as openSong returns, so that call has to last until the
        // download has ended.
        const qsizetype before = server.requests.size();
        openSong(songId);
        QList<QByteArray> paths;
        for (qsizetype i = before; i < server.requests.size(); ++i)
            paths << server.requests[i].path;
        return paths;
    }
};

TEST_F(SongsterrDownload, EachTrackIsFetchedConvertedAndSaved)
{
    serve(threeTrackMeta(), 3);
    open();
    int progressValue = -1;
    int progressMaximum = -1;
    server.onRequest = [&](const tesk::testing::HttpRequest& request) {
        // The progress dialog is created during the download, so it can only be found from inside
        // a request. Hooking in at the last track catches the final step, which must be 3 of 3.
        if (request.path.endsWith("/2.json")) {
            auto* bar = browser->findChild<QProgressDialog*>()->findChild<QProgressBar*>();
            // The bar pointer is captured by value, because the local variable is gone by the time
            // the signal arrives. The two counters live in the test and are captured by reference.
            QObject::connect(bar, &QProgressBar::valueChanged, bar, [&, bar](int value) {
                progressValue = value;
                progressMaximum = bar->maximum();
            });
        }
    };
    const QList<QByteArray> paths = download();
    EXPECT_EQ(paths, (QList<QByteArray>{"/api/meta/77", "/cdn/77/42/img-1.v2/0.json", "/cdn/77/42/img-1.v2/1.json",
                                        "/cdn/77/42/img-1.v2/2.json"}));
    // This goes through all requests, including the search that download leaves out.
    for (const tesk::testing::HttpRequest& request : server.requests)
        EXPECT_EQ(request.headers.value("user-agent"), "Mozilla/5.0 TeskRivare/1.0") << request.path.toStdString();
    EXPECT_EQ(progressValue, 3);
    EXPECT_EQ(progressMaximum, 3);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(browser->result(), QDialog::Accepted);
    // The colon of the title is replaced by an underscore in the file name, while the title stored
    // in the score keeps it.
    EXPECT_EQ(browser->downloadedPath, QDir(downloadFolder()).filePath(QStringLiteral("The Band - Song_ Three.gp5")));

    // Reading the file back shows that the tracks were written in order and with both bars, not
    // just that a file exists.
    const tesk::Score score(tesk::gp::readFile(browser->downloadedPath));
    EXPECT_EQ(score.title, "Song: Three");
    EXPECT_EQ(score.artist, "The Band");
    ASSERT_EQ(score.tracks.size(), 3u);
    EXPECT_EQ(score.tracks[2].name, "Track 3");
    EXPECT_EQ(score.barCount, 2);
}

TEST_F(SongsterrDownload, MissingRevisionIsZeroInThePath)
{
    Json meta = threeTrackMeta();
    meta.erase("revisionId");
    // With a single track, the expected list stays at the metadata and one notation file.
    meta["tracks"] = Json::array({Json::object()});
    serve(meta, 1, "/cdn/77/0/img-1.v2/");
    open();
    EXPECT_EQ(download(), (QList<QByteArray>{"/api/meta/77", "/cdn/77/0/img-1.v2/0.json"}));
    EXPECT_EQ(browser->result(), QDialog::Accepted);
}

// The metadata must be checked in full before the first notation request. A slash in the image
// name has its own message, while the other unusable values share one.
TEST_F(SongsterrDownload, MetadataIsRefusedBeforeAnyNotationIsAskedFor)
{
    struct Case {
        const char* name;
        QByteArray meta;
        QString box;
    };
    Json many = threeTrackMeta();
    many["tracks"] = Json(101, Json::object());
    Json noImage = threeTrackMeta();
    noImage.erase("image");
    Json slash = threeTrackMeta();
    slash["image"] = "a/b";
    Json query = threeTrackMeta();
    query["image"] = "a?b";
    Json revision = threeTrackMeta();
    revision["revisionId"] = -3;
    const Case cases[] = {
        {"101 tracks", compact(many), QStringLiteral("Error|The song has no usable track metadata.")},
        {"no image", compact(noImage), QStringLiteral("Error|The song has no usable track metadata.")},
        {"slash", compact(slash), QStringLiteral("Error|Invalid Songsterr CDN path.")},
        {"question mark", compact(query), QStringLiteral("Error|The song has no usable track metadata.")},
        {"negative revision", compact(revision), QStringLiteral("Error|The song has no usable track metadata.")},
        {"not JSON", "<html>",
         QStringLiteral("Error|The server sent something that is not a song.\n\nDetails: [json.exception.parse_error")},
    };
    // One window serves all cases, so each refusal must leave it open and ready for the next song.
    open();
    for (const Case& c : cases) {
        // Valid notation is served every time and only the metadata route is then replaced, so
        // that a request for a track would succeed and appear in the list of paths.
        serve(threeTrackMeta(), 3);
        server.route("/api/meta/77", HttpReply::json(c.meta));
        boxes.clear();
        EXPECT_EQ(download(), QList<QByteArray>{"/api/meta/77"}) << c.name;
        ASSERT_EQ(boxes.size(), 1) << c.name;
        // Only the beginning is compared, because the details of a parse error continue with the
        // library's own text.
        EXPECT_TRUE(boxes.first().startsWith(c.box)) << c.name << ": " << boxes.first().toStdString();
        EXPECT_TRUE(browser->isVisible()) << c.name;
        EXPECT_EQ(browser->findChild<QProgressDialog*>(), nullptr) << c.name;
    }
    EXPECT_TRUE(savedFiles().isEmpty());
}

TEST_F(SongsterrDownload, DownloadingAgainWritesASecondFile)
{
    serve(threeTrackMeta(), 3);
    open();
    download();
    const QString first = browser->downloadedPath;
    QFile firstFile(first);
    ASSERT_TRUE(firstFile.open(QIODevice::ReadOnly));
    // The bytes are kept to show later that the second download leaves the first file untouched.
    const QByteArray firstBytes = firstFile.readAll();
    firstFile.close();

    // The first download closed the window with a result of accepted, so it has to be opened
    // again.
    open();
    download();
    EXPECT_EQ(browser->downloadedPath, QDir(downloadFolder()).filePath(QStringLiteral("The Band - Song_ Three (2).gp5")));
    ASSERT_TRUE(firstFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(firstFile.readAll(), firstBytes);
    EXPECT_EQ(savedFiles().size(), 2);
}

TEST_F(SongsterrDownload, CancelBetweenRequestsEndsQuietly)
{
    serve(threeTrackMeta(), 3);
    open();
    server.onRequest = [&](const tesk::testing::HttpRequest& request) {
        if (request.path.endsWith("/0.json")) {
            auto* bar = browser->findChild<QProgressDialog*>()->findChild<QProgressBar*>();
            // Pressed as the first track's progress shows, after its request and before the next.
            QObject::connect(bar, &QProgressBar::valueChanged, bar, [this](int value) {
                if (value == 1)
                    pressCancel();
            });
        }
    };
    // The second track is never requested, although the first arrived complete.
    EXPECT_EQ(download(), (QList<QByteArray>{"/api/meta/77", "/cdn/77/42/img-1.v2/0.json"}));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(savedFiles().isEmpty());
    EXPECT_TRUE(browser->isVisible());
    EXPECT_NE(browser->result(), QDialog::Accepted);
    EXPECT_EQ(browser->findChild<QProgressDialog*>(), nullptr);
}

TEST_F(SongsterrDownload, CancelDuringARequestEndsQuietly)
{
    serve(threeTrackMeta(), 3);
    server.route("/cdn/77/42/img-1.v2/1.json", HttpReply::stall());
    // The long limit separates the two ways this could end: a stalled request that ran out of time
    // would take about 20 seconds, while a cancelled one ends well below the 10 allowed further
    // down.
    open(20000);
    server.onRequest = [&](const tesk::testing::HttpRequest& request) {
        if (request.path.endsWith("/1.json"))
            QTimer::singleShot(0, browser.get(), [this] { pressCancel(); });
    };
    QElapsedTimer elapsed;
    elapsed.start();
    // Metadata, the first track and the stalled second one. The third is not asked for.
    EXPECT_EQ(download().size(), 3);
    EXPECT_LT(elapsed.elapsed(), 10000) << "the request was aborted, not timed out";
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(savedFiles().isEmpty());
    EXPECT_TRUE(browser->isVisible());
}

TEST_F(SongsterrDownload, ClosingTheBrowserDuringADownloadEndsItQuietly)
{
    serve(threeTrackMeta(), 3);
    server.route("/cdn/77/42/img-1.v2/0.json", HttpReply::stall());
    open(20000);
    server.onRequest = [&](const tesk::testing::HttpRequest& request) {
        // Closing the window takes the same quiet way out as the cancel button, but ends with the
        // result rejected and not with a window still open.
        if (request.path.endsWith("/0.json"))
            QTimer::singleShot(0, browser.get(), [this] { browser->reject(); });
    };
    EXPECT_EQ(download().size(), 2);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(savedFiles().isEmpty());
    EXPECT_EQ(browser->result(), QDialog::Rejected);
}

TEST_F(SongsterrDownload, SecondDownloadDoesNotStartWhileOneRuns)
{
    serve(threeTrackMeta(), 3);
    server.route("/cdn/77/42/img-1.v2/0.json", HttpReply::stall());
    // Long enough for the search and the song's first requests on a busy machine; the stalled track ends it.
    open(2000);
    server.onRequest = [&](const tesk::testing::HttpRequest& request) {
        // Both actions come while the first track is stalled. If either started, the metadata or
        // search path would raise the number of requests above 2.
        if (request.path.endsWith("/0.json"))
            QTimer::singleShot(0, browser.get(), [this] { openSong(songId); search(QStringLiteral("other")); });
    };
    EXPECT_EQ(download().size(), 2);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Error|The server could not be reached.\n\nDetails: ")))
        << boxes.first().toStdString();
}

TEST_F(SongsterrDownload, ASongTheScoreRefusesIsNotSaved)
{
    serve(threeTrackMeta(), 3);
    // The converter passes a capo of 40 on unchanged, so the refusal comes from the score after
    // the notation was fetched. One bad track is enough to keep the whole song from being saved.
    server.route("/cdn/77/42/img-1.v2/1.json", HttpReply::json(compact(TrackBuilder().set("capo", 40).plainBars(1).build())));
    open();
    download();
    EXPECT_EQ(boxes, QStringList{"Error|Score value out of bounds"});
    EXPECT_TRUE(savedFiles().isEmpty());
    EXPECT_NE(browser->result(), QDialog::Accepted);
}

TEST_F(SongsterrDownload, OneSongsNotationIsCappedInTotal)
{
    Json meta = threeTrackMeta();
    meta["tracks"] = Json(6, Json::object());
    serve(meta, 0);
    // Six notation files of 12 MiB each: the sixth passes 64 MiB together.
    QByteArray large = compact(TrackBuilder().plainBars(1).build());
    // Spaces after the JSON value do not affect parsing, so each file stays valid and is exactly
    // as large as a single reply may be. Only the sum can be refused: five files make 60 MiB, six
    // make 72.
    large.append(tesk::online::maxReplyBytes - large.size(), ' ');
    for (int i = 0; i < 6; ++i)
        server.route("/cdn/77/42/img-1.v2/" + QByteArray::number(i) + ".json", HttpReply::json(large));
    open();
    // The metadata and all six files. The sixth is still requested, since the limit is passed only
    // when its content arrives.
    EXPECT_EQ(download().size(), 7);
    EXPECT_EQ(boxes, QStringList{"Error|Songsterr returned an unexpectedly large notation file."});
    EXPECT_TRUE(savedFiles().isEmpty());
}

}
