#pragma once
// The tab browser's one way to fetch: a GET that waits in a nested event loop, so the dialog stays responsive
// and its Cancel works, with the body bounded while it arrives.
#include <QByteArray>
#include <QPointer>
#include <QUrl>

#include <exception>

class QNetworkAccessManager;
class QNetworkReply;

namespace tesk::online {

// The request was cancelled by the user (or the browser closed); the caller ends quietly.
class RequestCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "Request cancelled"; }
};

// The running request of a dialog, which Cancel and closing the dialog stop.
class InFlight {
public:
    // Stops the running request and marks every later one of the same operation as cancelled.
    void cancel();
    bool cancelled() const { return cancelled_; }
    bool running() const { return !reply_.isNull(); }
    // A new operation starts uncancelled.
    void reset() { cancelled_ = false; }

private:
    friend QByteArray blockingGet(QNetworkAccessManager&, const QUrl&, qint64, int, InFlight&);
    QPointer<QNetworkReply> reply_;
    bool cancelled_ = false;
};

// The body of url, with "User-Agent" "Mozilla/5.0 TeskRivare/1.0" and "Accept" "application/json". Throws
// RequestCancelled when inFlight was cancelled before or during the request; "Songsterr returned an unexpectedly
// large notation file." when the body passes maximumBytes (the transfer stops there); "cannot connect to
// server" for every other failure: an address outside the rule, a refused redirect, no data for timeoutMs, an
// HTTP error.
QByteArray blockingGet(QNetworkAccessManager& network, const QUrl& url, qint64 maximumBytes, int timeoutMs,
                       InFlight& inFlight);

}
