#pragma once
// Which addresses the program talks to: encrypted ones anywhere, plain http only to this machine itself, and
// redirects held to the same rule without ever stepping down from https.
#include <QString>
#include <QUrl>

namespace tesk::online {

// "localhost", 127.0.0.0/8 or ::1.
bool isLoopbackHost(const QString& host);

// https with a host, or http to a loopback host.
bool allowedUrl(const QUrl& url);

// A redirect target that is allowed and not plain http after https.
bool redirectAllowed(const QUrl& from, const QUrl& to);

// The base address (keeping any path it has) followed by path and, when given, the already encoded query.
QUrl serviceUrl(const QUrl& base, const QString& path, const QString& encodedQuery = QString());

}
