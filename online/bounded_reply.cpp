/*
 * Collects a reply's body as it arrives and aborts the transfer at a size cap or a forbidden
 * redirect. The handlers that readBounded connects share one ReplyBody with the caller through a
 * shared_ptr, so the record outlives the reply. They set their flag before they abort, since abort
 * emits finished, which runs takeAvailable once more.
 */
#include "online/bounded_reply.h"

#include <QNetworkReply>

#include "online/url_policy.h"

namespace tesk::online {

namespace {

// Qt stops reading the socket while this much is waiting to be read, so nothing piles up between two reads.
constexpr qint64 replyBufferBytes = 1 << 20;

// With a cap of 100 and 90 bytes held, 10 waiting bytes are taken: Refuse carries on, Truncate
// stops because the cap is reached. With 15 waiting, Refuse takes none and sets tooLarge, while
// Truncate takes 10 and sets truncated.
void takeAvailable(QNetworkReply& reply, ReplyBody& body, qint64 maximumBytes, Overflow overflow)
{
    if (body.tooLarge || body.truncated || !reply.isOpen())
        return;
    const qint64 room = maximumBytes - body.bytes.size();
    const qint64 waiting = reply.bytesAvailable();
    if (waiting <= room) {
        body.bytes += reply.read(waiting);
        if (overflow == Overflow::Refuse || body.bytes.size() < maximumBytes)
            return;
    } else if (overflow == Overflow::Truncate) {
        body.bytes += reply.read(room);
    }
    (overflow == Overflow::Refuse ? body.tooLarge : body.truncated) = true;
    if (reply.isRunning())
        reply.abort();
}

}

QNetworkRequest boundedRequest(const QUrl& url, int timeoutMs)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    return request;
}

std::shared_ptr<ReplyBody> readBounded(QNetworkReply* reply, qint64 maximumBytes, Overflow overflow)
{
    auto body = std::make_shared<ReplyBody>();
    reply->setReadBufferSize(replyBufferBytes);

    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, body, maximumBytes, overflow] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // An announced length past the cap ends the transfer early; a reply that announces none is
        // caught by the count in takeAvailable.
        if (overflow == Overflow::Refuse && length.isValid() && length.toLongLong() > maximumBytes) {
            body->tooLarge = true;
            reply->abort();
        }
    });
    // Connected before any caller's handler of finished, so the last bytes are taken before the caller looks.
    auto take = [reply, body, maximumBytes, overflow] { takeAvailable(*reply, *body, maximumBytes, overflow); };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    QObject::connect(reply, &QNetworkReply::finished, reply, take);
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, body, from = reply->url()](const QUrl& to) mutable {
        // A relative target is resolved against the previous hop, and from moves on with each
        // accepted hop, so a chain is judged step by step. Under the user-verified policy Qt
        // follows a redirect only once redirectAllowed is emitted.
        const QUrl target = from.resolved(to);
        if (!redirectAllowed(from, target)) {
            body->redirectRefused = true;
            body->refusedTarget = target;
            reply->abort();
            return;
        }
        from = target;
        emit reply->redirectAllowed();
    });
    return body;
}

}
