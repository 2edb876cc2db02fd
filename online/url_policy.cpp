/*
 * Judges addresses by scheme and host alone, redirectAllowed building on allowedUrl and that on
 * isLoopbackHost.
 */
#include "online/url_policy.h"

#include <QHostAddress>

namespace tesk::online {

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // Other host names are not looked up: they give a null address and count as remote.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool allowedUrl(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && isLoopbackHost(url.host());
}

bool redirectAllowed(const QUrl& from, const QUrl& to)
{
    const bool downgrade = from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
                           && to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
    return !downgrade && allowedUrl(to);
}

QUrl serviceUrl(const QUrl& base, const QString& path, const QString& encodedQuery)
{
    QUrl url = base;
    QString prefix = base.path();
    // Trailing slashes go, so base path "/api/" and "/version.php" join as "/api/version.php".
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    url.setPath(prefix + path);
    // A null query also removes one the base address carried.
    url.setQuery(encodedQuery.isEmpty() ? QString() : encodedQuery, QUrl::StrictMode);
    url.setFragment(QString());
    return url;
}

}
