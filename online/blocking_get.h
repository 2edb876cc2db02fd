#pragma once
// The tab browser's one way to fetch: a GET that waits in a nested event loop, so the dialog stays responsive
// and its Cancel works, with the body bounded while it arrives.
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <exception>
#include <stdexcept>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;

namespace tesk::online {

// The request was cancelled by the user (or the browser closed); the caller ends quietly.
class RequestCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "Request cancelled"; }
};

// A request that failed: what happened in the user's words, and what the network said, for a "Details" line.
class ServiceFailure : public std::runtime_error {
public:
    ServiceFailure(const std::string& message, QString detail) : std::runtime_error(message), detail(std::move(detail)) {}
    QString detail;
};

inline constexpr const char* serverErrorText = "The server answered with an error.";
inline constexpr const char* unreachableText = "The server could not be reached.";
inline constexpr const char* insecureText = "The connection was refused because the address is not secure.";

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
// large notation file." when the body passes maximumBytes (the transfer stops there); a ServiceFailure for every
// other failure: insecureText for an address outside the rule, a refused redirect or a certificate that does
// not hold, serverErrorText for an HTTP error status, unreachableText when no answer came (no server, no
// network, no data for timeoutMs).
QByteArray blockingGet(QNetworkAccessManager& network, const QUrl& url, qint64 maximumBytes, int timeoutMs,
                       InFlight& inFlight);

}
