/*
 * Turns Qt's asynchronous GET into a call that returns the body or throws. blockingGet checks the
 * address, starts the request, lets readBounded collect the body while a nested event loop runs,
 * then sorts the outcome into one exception or the bytes. InFlight links that wait to the outside:
 * cancel, called from an event the nested loop delivers, aborts the reply, and the reply's
 * finished signal ends the loop.
 */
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
    // Set before the abort, because abort emits finished and blockingGet must then find the flag.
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
        throw ServiceFailure(insecureText, QStringLiteral("Refused address: ") + url.toDisplayString());

    QNetworkRequest request = boundedRequest(url, timeoutMs);
    request.setRawHeader("User-Agent", "Mozilla/5.0 TeskRivare/1.0");
    request.setRawHeader("Accept", "application/json");
    QNetworkReply* reply = network.get(request);
    const std::shared_ptr<ReplyBody> body = readBounded(reply, maximumBytes, Overflow::Refuse);
    inFlight.reply_ = reply;

    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished emits no second finished, so entering the loop for it
    // would wait forever.
    if (reply->isRunning())
        loop.exec();
    inFlight.reply_ = nullptr;
    const QNetworkReply::NetworkError error = reply->error();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    const QString errorString = reply->errorString();
    reply->deleteLater();

    // An abort shows up as OperationCanceledError whoever caused it, so cancel, size and redirect
    // are told apart by their flags before the error code is read.
    if (inFlight.cancelled())
        throw RequestCancelled();
    if (body->tooLarge)
        throw std::runtime_error("Songsterr returned an unexpectedly large notation file.");
    if (body->redirectRefused)
        throw ServiceFailure(insecureText, QStringLiteral("Refused redirect to ") + body->refusedTarget.toDisplayString());
    if (error == QNetworkReply::SslHandshakeFailedError || error == QNetworkReply::InsecureRedirectError)
        throw ServiceFailure(insecureText, errorString);
    // Qt reports such a status as a network error too, so a 404 tested further down would read as
    // an unreachable server.
    if (status >= 400)
        throw ServiceFailure(serverErrorText, QStringLiteral("HTTP %1 %2 from %3").arg(status).arg(reason, url.toDisplayString()).simplified());
    // The transfer timeout cancels the request; the user's own cancel was handled above.
    if (error == QNetworkReply::OperationCanceledError)
        throw ServiceFailure(unreachableText, QStringLiteral("No data arrived for %1 ms from %2").arg(timeoutMs).arg(url.toDisplayString()));
    if (error != QNetworkReply::NoError)
        throw ServiceFailure(unreachableText, errorString);
    return body->bytes;
}

}
