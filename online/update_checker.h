#pragma once
// Asks the maker's version endpoint for the latest version on Linux and offers a newer one: silently at
// start-up, with an answer either way when the user asks.
#include <QByteArray>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVersionNumber>

#include <functional>
#include <memory>

#include "online/dialog_runner.h"
#include "online/service_settings.h"

class QNetworkReply;
class QWidget;

namespace tesk::online {
struct ReplyBody;
}

class UpdateChecker : public QObject {
public:
    // Reads the addresses from the settings file.
    UpdateChecker(QObject* parent, QString settingsPath);
    UpdateChecker(QObject* parent, QString settingsPath, tesk::online::ServiceSettings services);
    ~UpdateChecker() override;

    // "Startup/CheckUpdates" of the settings file, default true.
    bool enabled() const;

    // Starts one check; the answer comes later from the event loop. An automatic check is ignored while a check
    // runs, and after one that failed this run; a check the user asks for while one runs gets the answer of the
    // one that runs when it ends. Messages and the update dialog go on parent, and not at all when it is gone by
    // then.
    void check(bool interactive, QWidget* parent);
    // A check waits for its answer.
    bool checking() const { return running; }

    // The version the body names for Linux (XML "linux" section, plain text, or JSON), null when none.
    static QVersionNumber latestForPlatform(const QByteArray& body);
    // The version of a text with one leading "v" or "V" removed.
    static QVersionNumber parseVersion(const QString& text);
    // A version string, or an object's "version" string, holding exactly three numbers; else null.
    static QVersionNumber jsonVersion(const QJsonValue& value);

    // Runs the update dialog and the message boxes.
    tesk::online::DialogRunner runDialog = tesk::online::execDialog;
    // Opens the maker's website; QDesktopServices by default.
    std::function<void(const QUrl&)> openUrl;
    // The running program's version.
    QString runningVersion;

private:
    void replyFinished(QNetworkReply* reply, const tesk::online::ReplyBody& body, bool interactive,
                       QPointer<QWidget> parent);
    void inform(bool interactive, const QPointer<QWidget>& parent, const QString& text);
    void offerUpdate(const QVersionNumber& latest, const QPointer<QWidget>& parent);

    QNetworkAccessManager network;
    QString settingsPath;
    tesk::online::ServiceSettings services;
    bool failed = false;
    bool running = false;
    // The user asked while the running check waited: its answer goes to this parent.
    bool askedMeanwhile = false;
    QPointer<QWidget> askedParent;
};
