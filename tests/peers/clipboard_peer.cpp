// One side of the clipboard exchange between two running editors, started twice by the clipboard test on a real X
// server. "copy <folder>" puts bars 2 to 4 of both tracks of its own score on the clipboard, writes their payload
// to copied.json and keeps serving the clipboard until done exists; "paste <folder>" waits for a "bars" packet,
// pastes it at the end of another score, checks that the result still builds, writes the pasted bars to
// pasted.json and then done.
#include "editing/clipboard/bar_clipboard.h"
#include "editing/clipboard/clipboard_payload.h"
#include "editing/clipboard/shared_clipboard.h"
#include "model/score.h"
#include "model/timeline.h"
#include "tests/model/score_builder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QThread>

#include <cstdio>
#include <exception>

namespace {

using namespace tesk::testing;
using tesk::Json;

// Two tracks of `bars` bars: bar b plays fret first + b on string 2 of the lead and on string 4 of the bass.
Json peerScore(int bars, int first)
{
    ScoreBuilder builder;
    builder.track(4);
    for (int bar = 0; bar < bars; ++bar)
        builder.bar()
            .onTrack(0)
            .beats(2, beat(duration(2), {note(2, first + bar)}))
            .onTrack(1)
            .beat(beat(duration(1), {note(4, first + bar)}));
    Json document = builder.document();
    tesk::editing::stampTimeline(document);
    return document;
}

bool writeFile(const QString& path, const std::string& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly)
        && file.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

// Runs the event loop until the file exists or the time is up.
bool waitFor(const QString& path, int seconds)
{
    const QDeadlineTimer deadline(seconds * 1000);
    while (!QFile::exists(path)) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(20);
    }
    return true;
}

int copySide(const QDir& folder)
{
    const Json payload = tesk::editing::copyBars(peerScore(6, 10), 0, 1, 3, true);
    tesk::sharedClipboard::setPacket("bars", payload);
    if (!writeFile(folder.filePath(QStringLiteral("copied.json")), payload.dump())
        || !writeFile(folder.filePath(QStringLiteral("ready")), std::string()))
        return 1;
    // The clipboard's content lives in this program: it must keep answering until the other side has pasted.
    return waitFor(folder.filePath(QStringLiteral("done")), 60) ? 0 : 1;
}

int pasteSide(const QDir& folder)
{
    if (!waitFor(folder.filePath(QStringLiteral("ready")), 30))
        return 1;
    const QDeadlineTimer deadline(20000);
    while (tesk::sharedClipboard::availableKind() != "bars") {
        if (deadline.hasExpired()) {
            std::fputs("no bars packet arrived\n", stderr);
            return 1;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
    }
    const Json payload = tesk::sharedClipboard::packet().payload;
    tesk::editing::checkBarsPayload(payload);
    Json document = peerScore(10, 0);
    const int first = tesk::editing::pasteBars(document, 0, 0, 1, tesk::editing::BarPlacement::AtEnd, payload);
    const tesk::Score score{Json(document)};
    Json pasted = {{"first", first}, {"barCount", score.barCount}, {"headers", Json::array()}, {"measures", Json::array()}};
    const Json& song = document["song"];
    for (std::size_t bar = static_cast<std::size_t>(first); bar < song["measureHeaders"].size(); ++bar)
        pasted["headers"].push_back(song["measureHeaders"][bar]);
    for (const Json& track : song["tracks"]) {
        Json measures = Json::array();
        for (std::size_t bar = static_cast<std::size_t>(first); bar < track["measures"].size(); ++bar)
            measures.push_back(track["measures"][bar]);
        pasted["measures"].push_back(std::move(measures));
    }
    const bool written = writeFile(folder.filePath(QStringLiteral("pasted.json")), pasted.dump());
    return writeFile(folder.filePath(QStringLiteral("done")), std::string()) && written ? 0 : 1;
}

}

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fputs("usage: clipboard_peer copy|paste <folder>\n", stderr);
        return 2;
    }
    try {
        const QDir folder(arguments[2]);
        if (arguments[1] == QLatin1String("copy"))
            return copySide(folder);
        if (arguments[1] == QLatin1String("paste"))
            return pasteSide(folder);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 2;
}
