/*
 * Drives the Songsterr browser dialog through its widgets against a scripted loopback server, then
 * checks the requests that arrived, the rows, the status line and the message boxes. A test routes
 * a reply, opens the browser and calls search(), and reads the outcome as soon as that call
 * returns. Box texts collect in boxes as "Error|..." strings, so loops that expect boxes clear the
 * list before each case. To act while a search is still waiting, a test sets server.onRequest and
 * queues the action with a zero timer, which then runs from the event loop the search is waiting
 * in.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QApplication>
#include <QKeyEvent>
#include <QTcpServer>
#include <QUrlQuery>

#include "model/json.h"
#include "online/songsterr_download.h"
#include "tests/online/browser_harness.h"

namespace {

using tesk::Json;
using tesk::testing::HttpReply;

// The value of a query item as a server decodes it ("+" read as a space, %XX as its byte).
QString serverValue(const QByteArray& query, const QByteArray& name)
{
    // The order of the steps matters. The query is split while still encoded, so a "%26" inside a
    // value does not end it, and "+" becomes a space before the percent codes are decoded, so an
    // encoded plus survives: "AC%2BDC+%26+Co" gives "AC%2BDC %26 Co" and then "AC+DC & Co".
    for (const QByteArray& item : query.split('&')) {
        if (item.startsWith(name + '=')) {
            QByteArray value = item.mid(name.size() + 1);
            value.replace('+', ' ');
            return QString::fromUtf8(QByteArray::fromPercentEncoding(value));
        }
    }
    // An absent item gets its own text, so a failed check can tell it from an item with an empty
    // value.
    return QStringLiteral("(missing)");
}

// Rows as "relevance|song|artist|tracks|id", in the order shown.
QStringList rows(QTreeView* tree)
{
    QStringList shown;
    const QAbstractItemModel* model = tree->model();
    for (int i = 0; i < model->rowCount(); ++i) {
        const auto text = [model, i](int column) { return model->index(i, column).data().toString(); };
        // The four cell texts go in with one arg call, which does not search the inserted text for
        // markers. The second arg fills the lowest marker still present, which is %5 only while no
        // cell text holds something like "%1". The id comes from the user role of column 1, and a
        // row without one would show 0.
        shown << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(text(0), text(1), text(2), text(3))
                     .arg(model->index(i, 1).data(Qt::UserRole).toInt());
    }
    return shown;
}

// A search reply of exactly size bytes: one record, padded with white space.
QByteArray replyOfSize(qsizetype size)
{
    // JSON allows white space after the value, so the padded body still parses to one record. The
    // size asked for must be at least the length of that record.
    QByteArray body = R"([{"id": 1, "title": "Big", "artist": "Band", "tracks": [1]}])";
    body.append(size - body.size(), ' ');
    return body;
}

// The most a loopback connection's kernel buffers hold: the largest receive and send buffers together.
qint64 socketBufferBytes()
{
    qint64 total = 0;
    for (const char* path : {"/proc/sys/net/ipv4/tcp_rmem", "/proc/sys/net/ipv4/tcp_wmem"}) {
        // Each of these files holds three numbers: minimum, default and maximum. simplified()
        // turns the tabs into single spaces and drops the line break, so a readable file splits
        // into exactly three fields and the last is the maximum. Where a file cannot be read, 32
        // MiB stands in for it, 64 MiB for both.
        QFile file{QString::fromLatin1(path)};
        const QList<QByteArray> fields = file.open(QIODevice::ReadOnly) ? file.readAll().simplified().split(' ') : QList<QByteArray>();
        total += fields.size() == 3 ? fields[2].toLongLong() : 32 * 1024 * 1024;
    }
    return total;
}

// gtest builds a new fixture object for every TEST_F, so what the harness keeps per object starts
// afresh in each test.
class SongsterrSearch : public ::testing::Test, public tesk::testing::BrowserHarness {};

TEST_F(SongsterrSearch, PatternAndSizeArriveEncodedWithBothHeaders)
{
    server.route("/api/search", HttpReply::json("[]"));
    open();
    // The blanks at both ends must be trimmed and the two signs encoded. Sent raw, "&" would end
    // the item and "+" would be read as a space, so the server would see only "AC DC ".
    search(QStringLiteral("  AC+DC & Co  "));
    ASSERT_EQ(server.requests.size(), 1);
    const tesk::testing::HttpRequest& request = server.requests.first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/api/search");
    EXPECT_EQ(serverValue(request.query, "pattern"), QStringLiteral("AC+DC & Co")) << request.query.toStdString();
    EXPECT_EQ(serverValue(request.query, "size"), QStringLiteral("50"));
    EXPECT_EQ(request.headers.value("user-agent"), "Mozilla/5.0 TeskRivare/1.0");
    EXPECT_EQ(request.headers.value("accept"), "application/json");
    EXPECT_EQ(status(), QStringLiteral("0 results"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SongsterrSearch, ReplyShapesNumberTheAcceptedRecords)
{
    struct Case {
        const char* name;
        QByteArray body;
        QStringList expected;
    };
    // Only records with a usable id are accepted, and the relevance number counts those alone. In
    // the long case songId 7 wins over id 5, while 0, -1, 3.5, plain text and 2147483648 (one more
    // than a 32-bit int holds) are dropped. A songId that is not a number falls back to the id,
    // giving 12, and tracks that are not an array count as 0.
    const Case cases[] = {
        {"empty array", "[]", {}},
        {"empty records", R"({"records": []})", {}},
        {"object without records", R"({"songs": [{"id": 3}]})", {}},
        {"a number", "5", {}},
        {"records with ids and gaps",
         R"([{"id": 5, "songId": 7, "title": "Thunder", "artist": "Band", "tracks": [{}, {}]}, {"id": 0},
             {"songId": -1, "title": "Negative"}, "text", {"id": 9, "title": "Alone"}, {"id": 3.5},
             {"id": 2147483648}, {"id": 12, "songId": "x", "artist": "Id kept", "tracks": "many"}])",
         {"1|Thunder|Band|2|7", "2|Alone||0|9", "3||Id kept|0|12"}},
        {"object form", R"({"records": [{"id": 4, "title": "<b>Bold</b>", "tracks": [1, 2, 3]}]})",
         {"1|<b>Bold</b>||3|4"}},
    };
    open();
    // The browser stays open across the cases, so each reply must replace the rows of the one
    // before: the three rows of the fifth case have to be gone when the sixth shows its single
    // row.
    for (const Case& c : cases) {
        server.route("/api/search", HttpReply::json(c.body));
        search(QStringLiteral("x"));
        EXPECT_EQ(rows(results()), c.expected) << c.name;
        EXPECT_EQ(status(), c.expected.size() == 1 ? QStringLiteral("1 result")
                                                   : QStringLiteral("%1 results").arg(c.expected.size()))
            << c.name;
    }
    // A reply that parses but has an unexpected shape counts as an empty result, not as an error,
    // so no box may appear.
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SongsterrSearch, RowsSortByNumbersAndByTheLocale)
{
    // In the C locale texts compare by code point, where "B" comes before "a".
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The three records make each wrong order visible. Compared as text, the track counts 2, 10
    // and 0 would sort as 0, 10, 2 and give "3,2,1" instead of "3,1,2"; by code point the titles
    // would sort as C, a, b and also give "3,2,1".
    server.route("/api/search", HttpReply::json(R"([{"id": 1, "title": "b", "artist": "Zed", "tracks": [1, 1]},
        {"id": 2, "title": "a", "artist": "Ann", "tracks": [1, 1, 1, 1, 1, 1, 1, 1, 1, 1]},
        {"id": 3, "title": "C", "artist": "bob", "tracks": []}])"));
    open();
    search(QStringLiteral("x"));
    QTreeView* tree = results();
    auto order = [tree] {
        QStringList ids;
        for (int i = 0; i < tree->model()->rowCount(); ++i)
            ids << QString::number(tree->model()->index(i, 1).data(Qt::UserRole).toInt());
        return ids.join(QLatin1Char(','));
    };
    EXPECT_EQ(order(), QStringLiteral("1,2,3"));
    tree->sortByColumn(3, Qt::AscendingOrder);
    EXPECT_EQ(order(), QStringLiteral("3,1,2")) << "2 tracks before 10";
    tree->sortByColumn(1, Qt::AscendingOrder);
    EXPECT_EQ(order(), QStringLiteral("2,1,3")) << "a, b, C in the user's locale";
    tree->sortByColumn(0, Qt::AscendingOrder);
    EXPECT_EQ(order(), QStringLiteral("1,2,3"));
    // The default locale belongs to the whole process, so it has to be put back for later tests.
    // The checks above are EXPECTs, which go on after a failure; an ASSERT there could return
    // early and skip this line.
    QLocale::setDefault(before);
}

TEST_F(SongsterrSearch, BlankQuerySendsNothingAndKeepsTheRows)
{
    server.route("/api/search", HttpReply::json(R"([{"id": 1, "title": "Kept"}])"));
    open();
    search(QStringLiteral("kept"));
    // A query of blanks and a null string must both stop before the request and leave the rows and
    // the status of the last real search alone.
    search(QStringLiteral("   "));
    search(QString());
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_EQ(rows(results()), QStringList{"1|Kept||0|1"});
    EXPECT_EQ(status(), QStringLiteral("1 result"));
}

TEST_F(SongsterrSearch, SelectingARowEnablesOpen)
{
    server.route("/api/search", HttpReply::json(R"([{"id": 1, "title": "One"}])"));
    open();
    auto* openButton = child<QPushButton>("SongsterrOpen");
    EXPECT_FALSE(openButton->isEnabled());
    search(QStringLiteral("one"));
    // setCurrentIndex goes through the view's selection model, as a click or an arrow key does, so
    // the button reacts as it would for a user.
    results()->setCurrentIndex(results()->model()->index(0, 0));
    EXPECT_TRUE(openButton->isEnabled());
    EXPECT_EQ(openButton->text(), QStringLiteral("Open in Tesk Rivare"));
}

TEST_F(SongsterrSearch, ReplyOfTwelveMebibytesIsTheLargestAccepted)
{
    struct Case {
        const char* name;
        qsizetype size;
        bool announced;
        bool accepted;
    };
    // The cap itself is still accepted and one byte more is not. An announced length lets the
    // client refuse before it reads the body; without one, only counting the received bytes can
    // show that the reply is too large.
    const Case cases[] = {
        {"exactly the cap, announced", tesk::online::maxReplyBytes, true, true},
        {"exactly the cap, unannounced", tesk::online::maxReplyBytes, false, true},
        {"one byte more, announced", tesk::online::maxReplyBytes + 1, true, false},
        {"one byte more, unannounced", tesk::online::maxReplyBytes + 1, false, false},
    };
    open();
    for (const Case& c : cases) {
        boxes.clear();
        HttpReply reply = HttpReply::json(replyOfSize(c.size));
        reply.announceLength = c.announced;
        server.route("/api/search", reply);
        search(QStringLiteral("big"));
        if (c.accepted) {
            EXPECT_EQ(status(), QStringLiteral("1 result")) << c.name;
            EXPECT_TRUE(boxes.isEmpty()) << c.name;
        } else {
            EXPECT_EQ(status(), QStringLiteral("Search failed")) << c.name;
            EXPECT_EQ(boxes, QStringList{"Error|Songsterr returned an unexpectedly large notation file."}) << c.name;
            // The accepted cases before left one row in the tree, so a count of 0 shows that a
            // failed search also empties the list.
            EXPECT_EQ(results()->model()->rowCount(), 0) << c.name;
        }
    }
}

TEST_F(SongsterrSearch, EndlessBodyIsCutOffSoonAfterTheCap)
{
    server.route("/api/search", HttpReply::endless());
    open();
    search(QStringLiteral("endless"));
    EXPECT_EQ(boxes, QStringList{"Error|Songsterr returned an unexpectedly large notation file."});
    // The search can end before the server notices that its connection is closed. The byte count
    // is compared only after that, since until then it may still grow.
    EXPECT_TRUE(waitFor([this] { return server.endlessClosed; })) << server.endlessBytesSent;
    // On top of the cap come what the kernel's socket buffers had taken when the transfer stopped and what
    // Qt's reading thread took from them before the abort reached it; a busy machine lets that thread run on
    // for several mebibytes. A reader that drained the connection instead would take the server's 2 GiB.
    EXPECT_LT(server.endlessBytesSent, tesk::online::maxReplyBytes + socketBufferBytes() + 16 * 1024 * 1024);
}

TEST_F(SongsterrSearch, StalledServerFailsTheSearchAndTheBrowserStaysOpen)
{
    server.route("/api/search", HttpReply::stall());
    // The argument is the time without data, in milliseconds, after which the request gives up;
    // the message below repeats it.
    open(300);
    search(QStringLiteral("quiet"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes.first().startsWith(QStringLiteral("Error|The server could not be reached.\n\nDetails: No data "
                                                         "arrived for 300 ms from http://127.0.0.1")))
        << boxes.first().toStdString();
    EXPECT_EQ(status(), QStringLiteral("Search failed"));
    // A dialog that was never finished has the result 0, but so has a rejected one, so the
    // visibility is what tells that the browser stayed open.
    EXPECT_TRUE(browser->isVisible());
    EXPECT_EQ(browser->result(), 0);
}

TEST_F(SongsterrSearch, FailuresSayWhatHappenedInWordsWithTheTechnicalDetailOnItsOwnLine)
{
    struct Case {
        const char* name;
        HttpReply reply;
        QString start;
    };
    HttpReply serverError = HttpReply::json("{}");
    serverError.status = 500;
    // Names under ".invalid" never resolve, so nothing leaves this machine. A redirect that was
    // followed would end in a failed lookup and another message than the refusal expected here.
    HttpReply redirectToTheWeb = HttpReply::redirect("http://example.invalid/api/search");
    const QString answeredWithAnError = QStringLiteral("Error|The server answered with an error.\n\nDetails: HTTP ");
    // Only the start of each text is compared, because the end depends on the server's status
    // phrase or on the parser's wording.
    const Case cases[] = {
        {"server error", serverError, answeredWithAnError + QStringLiteral("500 ")},
        {"not found", HttpReply::notFound(), answeredWithAnError + QStringLiteral("404 ")},
        {"not JSON", HttpReply::json("<html><b>down</b></html>"),
         QStringLiteral("Error|The server sent something that is not a song list.\n\nDetails: [json.exception.parse_error")},
        {"plain http away from this machine", redirectToTheWeb,
         QStringLiteral("Error|The connection was refused because the address is not secure.\n\nDetails: Refused "
                        "redirect to http://example.invalid/api/search")},
    };
    open();
    for (const Case& c : cases) {
        boxes.clear();
        boxFormats.clear();
        server.route("/api/search", c.reply);
        search(QStringLiteral("fail"));
        ASSERT_EQ(boxes.size(), 1) << c.name;
        EXPECT_TRUE(boxes.first().startsWith(c.start)) << c.name << ": " << boxes.first().toStdString();
        // The details can quote the server's reply, which is HTML in one case, so the box must
        // show its text literally and not interpret it as rich text.
        EXPECT_EQ(boxFormats.first(), Qt::PlainText) << c.name;
        EXPECT_EQ(status(), QStringLiteral("Search failed")) << c.name;
    }
}

TEST_F(SongsterrSearch, AServerThatIsDownOrNotSecureIsNamedSo)
{
    // A port nobody listens on: the address of a server that was there a moment ago.
    QTcpServer gone;
    ASSERT_TRUE(gone.listen(QHostAddress::LocalHost));
    // listen() without a port lets the system choose a free one. The number has to be read before
    // close(), after which serverPort() returns 0.
    const quint16 port = gone.serverPort();
    gone.close();
    struct Case {
        const char* name;
        QUrl address;
        QString start;
    } const cases[] = {
        {"nobody answers", QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)),
         QStringLiteral("Error|The server could not be reached.\n\nDetails: ")},
        {"plain http to another machine", QUrl(QStringLiteral("http://example.invalid")),
         QStringLiteral("Error|The connection was refused because the address is not secure.\n\nDetails: Refused "
                        "address: http://example.invalid/api/search")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        tesk::online::ServiceSettings settings = services();
        settings.songsterr = c.address;
        // The browser is built here with its own settings, because its address must differ from
        // the one in services(). The assignment also destroys the browser of the previous case.
        browser = std::make_unique<SongsterrBrowser>(nullptr, settings, runner(), downloadFolder());
        browser->show();
        search(QStringLiteral("anyone"));
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes.first().startsWith(c.start)) << boxes.first().toStdString();
        EXPECT_EQ(status(), QStringLiteral("Search failed"));
    }
}

TEST_F(SongsterrSearch, EnterThenTheSearchButtonWhileTheFirstWaitsSearchesOnce)
{
    server.route("/api/search", HttpReply::stall());
    open(700);
    auto* query = child<QLineEdit>("SongsterrQuery");
    query->setText(QStringLiteral("first"));
    query->setFocus();
    // The click is queued, not made in the callback, so the server finishes handling the request
    // first. With the browser as context, the timer is dropped if the browser is destroyed.
    server.onRequest = [this](const tesk::testing::HttpRequest&) {
        QTimer::singleShot(0, browser.get(), [this] { child<QPushButton>("SongsterrSearch")->click(); });
    };
    // In a dialog one Enter can count twice: the line edit emits returnPressed, and the key then
    // goes on to the dialog, where it can press a default button. Sending real key events covers
    // both ways, which calling the search directly would not.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(query, &press);
    QApplication::sendEvent(query, &release);
    // The condition never holds, so this just runs the event loop for 300 ms and gives a late
    // second request time to arrive and be counted.
    waitFor([] { return false; }, 300);
    EXPECT_EQ(server.requests.size(), 1);
    // The stalled search ends with one timeout box; a second search would have added its own.
    EXPECT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SongsterrSearch, SecondSearchDoesNotStartWhileOneRuns)
{
    server.route("/api/search", HttpReply::stall());
    open(500);
    server.onRequest = [this](const tesk::testing::HttpRequest&) {
        // This runs inside the wait of the first search, so the inner call must return without
        // sending anything. The pattern checked below shows that the first search was kept and not
        // replaced.
        QTimer::singleShot(0, browser.get(), [this] { search(QStringLiteral("second")); });
    };
    search(QStringLiteral("first"));
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_EQ(serverValue(server.requests.first().query, "pattern"), QStringLiteral("first"));
}

TEST_F(SongsterrSearch, ClosingTheBrowserEndsTheSearchQuietly)
{
    server.route("/api/search", HttpReply::stall());
    // The timeout is far longer than the 10 seconds allowed below, so only an abort caused by
    // closing can end the search in time.
    open(20000);
    server.onRequest = [this](const tesk::testing::HttpRequest&) {
        QTimer::singleShot(0, browser.get(), [this] { browser->close(); });
    };
    QElapsedTimer elapsed;
    elapsed.start();
    search(QStringLiteral("closing"));
    EXPECT_LT(elapsed.elapsed(), 10000) << "the request was aborted, not timed out";
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(browser->result(), QDialog::Rejected);
    EXPECT_FALSE(browser->isVisible());
}

}
