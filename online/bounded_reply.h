#pragma once
// A network reply read as it arrives, never held beyond a cap: Qt would otherwise keep a whole endless body in
// memory before anyone could look at its size. Redirects are followed only where the address rule allows.
#include <QByteArray>
#include <QNetworkRequest>
#include <QUrl>

#include <memory>

class QNetworkReply;

namespace tesk::online {

enum class Overflow {
    Refuse,    // a body past the cap is an error
    Truncate,  // the first cap bytes are kept
};

// What has arrived of one reply; fills while the reply runs.
struct ReplyBody {
    QByteArray bytes;
    // Refuse: the transfer was stopped because the announced or received body passed the cap.
    bool tooLarge = false;
    // Truncate: the transfer was stopped once the cap was reached.
    bool truncated = false;
    // A redirect led somewhere the rule forbids; the transfer was stopped.
    bool redirectRefused = false;
    // Where that redirect led.
    QUrl refusedTarget;
};

// A GET request for url with a transfer timeout, redirects left to readBounded's check.
QNetworkRequest boundedRequest(const QUrl& url, int timeoutMs);

// Starts reading the reply's body into the returned record, stopping the transfer (abort) as ReplyBody says.
std::shared_ptr<ReplyBody> readBounded(QNetworkReply* reply, qint64 maximumBytes, Overflow overflow);

}
