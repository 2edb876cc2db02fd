#pragma once
// Where the program's online services are and how long it waits for them: the tab service, the host of its
// notation files, the update server and the maker's website. Each address is a setting with a built-in default,
// so tests and mirrors point them elsewhere.
#include <QString>
#include <QUrl>

namespace tesk::online {

struct ServiceSettings {
    QUrl songsterr{QStringLiteral("https://www.songsterr.com")};
    QUrl content{QStringLiteral("https://dqsljvtekg760.cloudfront.net")};
    QUrl updates{QStringLiteral("https://www.teskrivare.org")};
    QUrl website{QStringLiteral("https://www.teskrivare.org")};
    // Time without any data after which a request of the tab browser fails.
    int requestTimeoutMs = 30000;
    // The same for the update check.
    int updateTimeoutMs = 6000;

    // The settings file's "Online/SongsterrService", "Online/SongsterrContent", "Online/UpdateServer" and
    // "Online/Website", each falling back to its default when absent or empty.
    static ServiceSettings load(const QString& settingsPath);
};

}
