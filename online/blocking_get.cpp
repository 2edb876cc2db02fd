#include "online/blocking_get.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <stdexcept>

#include "online/bounded_reply.h"
#include "online/url_policy.h"

namespace tesk::online {

void InFlight::cancel()
{
    cancelled_ = true;
    if (reply_ && reply_->isRunning())
        reply_->abort();
}

QByteArray blockingGet(QNetworkAccessManager& network, const QUrl& url, qint64 maximumBytes, int timeoutMs,
                       InFlight& inFlight)
{
    if (inFlight.cancelled())
        throw RequestCancelled();
    if (!allowedUrl(url))
        throw std::runtime_error("cannot connect to server");

    QNetworkRequest request = boundedRequest(url, timeoutMs);
    request.setRawHeader("User-Agent", "Mozilla/5.0 TeskRivare/1.0");
    request.setRawHeader("Accept", "application/json");
    QNetworkReply* reply = network.get(request);
    const std::shared_ptr<ReplyBody> body = readBounded(reply, maximumBytes, Overflow::Refuse);
    inFlight.reply_ = reply;

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (reply->isRunning())
        loop.exec();
    inFlight.reply_ = nullptr;
    const bool failed = reply->error() != QNetworkReply::NoError;
    reply->deleteLater();

    if (inFlight.cancelled())
        throw RequestCancelled();
    if (body->tooLarge)
        throw std::runtime_error("Songsterr returned an unexpectedly large notation file.");
    if (failed || body->redirectRefused)
        throw std::runtime_error("cannot connect to server");
    return body->bytes;
}

}
