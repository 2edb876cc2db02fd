/*
 * Checks which addresses the online code may contact and where those addresses come from. One
 * function judges a single address, another judges a redirect as a pair of source and target, and
 * a third joins a base address with a path and an already encoded query. The settings tests load
 * the service addresses from a file, first with nothing stored and then after writing values, so
 * defaults and overrides are compared through the same call.
 */
#include <gtest/gtest.h>

#include "online/service_settings.h"
#include "online/url_policy.h"

#include <QSettings>
#include <QTemporaryDir>

namespace {

using tesk::online::allowedUrl;
using tesk::online::redirectAllowed;

TEST(UrlPolicy, PlainHttpOnlyToThisMachine)
{
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://www.songsterr.com/api/search", true},
        {"HTTPS://example.org", true},
        {"http://127.0.0.1:8080/x", true},
        {"http://127.5.6.7/x", true},
        {"http://localhost:9/x", true},
        {"http://LOCALHOST/x", true},
        {"http://[::1]:80/x", true},
        {"http://example.org/x", false},
        {"http://10.0.0.1/x", false},
        {"http://[::2]/x", false},
        {"http://127.0.0.1.example.org/x", false},
        {"ftp://127.0.0.1/x", false},
        {"file:///etc/passwd", false},
        {"https:///no-host", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(allowedUrl(QUrl(QLatin1String(c.url))), c.allowed) << c.url;
}

TEST(UrlPolicy, RedirectsNeverStepDownFromHttps)
{
    const QUrl secure(QStringLiteral("https://example.org/a"));
    const QUrl local(QStringLiteral("http://127.0.0.1/a"));
    EXPECT_TRUE(redirectAllowed(secure, QUrl(QStringLiteral("https://other.example/b"))));
    // The local target is allowed as an address by itself, so judging only the target would let
    // this redirect through.
    EXPECT_FALSE(redirectAllowed(secure, local));
    EXPECT_TRUE(redirectAllowed(local, QUrl(QStringLiteral("http://localhost/b"))));
    EXPECT_TRUE(redirectAllowed(local, secure));
    // A plain http source gives the target no extra freedom: it still has to be https or this
    // machine.
    EXPECT_FALSE(redirectAllowed(local, QUrl(QStringLiteral("http://example.org/b"))));
}

TEST(UrlPolicy, ServiceAddressesKeepTheirPathAndEncodedQuery)
{
    const QUrl base(QStringLiteral("http://127.0.0.1:81/mirror/"));
    // The base ends in a slash and the path starts with one, yet the result has a single slash
    // between them. %2B must stay encoded, since a bare plus in a query is commonly read as a
    // space.
    const QUrl url = tesk::online::serviceUrl(base, QStringLiteral("/api/search"), QStringLiteral("pattern=AC%2BDC%20%26%20Co&size=50"));
    EXPECT_EQ(url.toEncoded(), "http://127.0.0.1:81/mirror/api/search?pattern=AC%2BDC%20%26%20Co&size=50");
    EXPECT_EQ(tesk::online::serviceUrl(QUrl(QStringLiteral("https://h.example")), QStringLiteral("/version.php")).toEncoded(),
              "https://h.example/version.php");
}

TEST(ServiceSettings, AddressesComeFromTheSettingsFileWithDefaults)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("TeskRivare.ini"));
    // Nothing has written the file yet, so this load yields the defaults.
    const tesk::online::ServiceSettings defaults = tesk::online::ServiceSettings::load(path);
    EXPECT_EQ(defaults.songsterr.scheme(), QStringLiteral("https"));
    EXPECT_EQ(defaults.content.scheme(), QStringLiteral("https"));
    EXPECT_EQ(defaults.updates.scheme(), QStringLiteral("https"));
    EXPECT_EQ(defaults.requestTimeoutMs, 30000);
    EXPECT_EQ(defaults.updateTimeoutMs, 6000);
    {
        // The inner scope matters: QSettings writes pending changes when it is destroyed, before
        // the second load opens the same path.
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Online/SongsterrService"), QStringLiteral("http://127.0.0.1:5/s"));
        settings.setValue(QStringLiteral("Online/SongsterrContent"), QStringLiteral("http://127.0.0.1:5/c"));
        settings.setValue(QStringLiteral("Online/UpdateServer"), QStringLiteral("http://127.0.0.1:5/u"));
        // A value of blanks counts as not set, so the website falls back to its default below.
        settings.setValue(QStringLiteral("Online/Website"), QStringLiteral(" "));
    }
    const tesk::online::ServiceSettings loaded = tesk::online::ServiceSettings::load(path);
    EXPECT_EQ(loaded.songsterr.toString(), QStringLiteral("http://127.0.0.1:5/s"));
    EXPECT_EQ(loaded.content.toString(), QStringLiteral("http://127.0.0.1:5/c"));
    EXPECT_EQ(loaded.updates.toString(), QStringLiteral("http://127.0.0.1:5/u"));
    EXPECT_EQ(loaded.website, defaults.website);
}

}
