/*
 * Fetches the version file over the network, finds the Linux version in it and compares that with
 * the running one. check starts the request and returns; replyFinished later judges the answer
 * from the event loop and ends in a message through inform or in the dialog of offerUpdate. The
 * flags running, failed and askedMeanwhile tie the calls together: a second check does not start
 * while one waits, an automatic one is not repeated after a failure, and a user who asks meanwhile
 * is served by the request under way. The settings file holds the start-up choice, which enabled
 * reads and offerUpdate writes.
 */
#include "online/update_checker.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkReply>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QVBoxLayout>
#include <QXmlStreamReader>

#include <exception>
#include <utility>

#include "app/application.h"
#include "online/bounded_reply.h"
#include "online/url_policy.h"

namespace {

// Only the first 64 KiB of an answer are read; a version file is a few bytes.
constexpr qint64 maxVersionBytes = 65536;
const char* const platformWord = "linux";

// Exactly three dotted numbers after an optional v: "v1.4.2" captures "1.4.2", while "1.4" and
// "1.4.2-beta" do not match.
const QRegularExpression& versionForm()
{
    static const QRegularExpression form(QStringLiteral("^[vV]?(\\d+\\.\\d+\\.\\d+)$"));
    return form;
}

QVersionNumber matchedVersion(const QString& text)
{
    const QRegularExpressionMatch match = versionForm().match(text.trimmed());
    return match.hasMatch() ? UpdateChecker::parseVersion(match.captured(1)) : QVersionNumber();
}

// Remembers which platform element it is in, so a version element under windows or mac is passed
// over. Text that is not XML stops the reader with an error and gives null.
QVersionNumber xmlVersion(const QByteArray& body)
{
    QXmlStreamReader reader(body);
    QString section;
    while (!reader.atEnd() && !reader.hasError()) {
        reader.readNext();
        const QStringView name = reader.name();
        const bool platform = name == QLatin1String("windows") || name == QLatin1String("mac")
                              || name == QLatin1String("linux");
        if (reader.isStartElement()) {
            if (platform) {
                section = name.toString();
            } else if (name == QLatin1String("version") && section == QLatin1String(platformWord)) {
                // readElementText moves the reader on to the closing version tag; a value that
                // does not match lets the search go on.
                const QVersionNumber version = matchedVersion(reader.readElementText());
                if (!version.isNull())
                    return version;
            }
        } else if (reader.isEndElement() && platform) {
            // Without this, a version element after the closed linux section would still count as
            // the Linux one.
            section.clear();
        }
    }
    return {};
}

// Tries the most specific key first: "latest_linux", "linux", "linux" inside "versions", then a
// plain "version". A missing key gives an undefined value, which jsonVersion turns into a null
// version, so the next key gets its turn.
QVersionNumber jsonObjectVersion(const QByteArray& body)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonObject object = document.object();
    const QString word = QLatin1String(platformWord);
    QVersionNumber version = UpdateChecker::jsonVersion(object.value(QStringLiteral("latest_") + word));
    if (version.isNull())
        version = UpdateChecker::jsonVersion(object.value(word));
    if (version.isNull() && object.value(QStringLiteral("versions")).isObject())
        version = UpdateChecker::jsonVersion(object.value(QStringLiteral("versions")).toObject().value(word));
    if (version.isNull())
        version = UpdateChecker::jsonVersion(object.value(QStringLiteral("version")));
    return version;
}

}

// The path is copied, not moved, into the delegated call, because load reads it in the same
// argument list and the order of evaluation is not fixed.
UpdateChecker::UpdateChecker(QObject* parent, QString settingsPath)
    : UpdateChecker(parent, settingsPath, tesk::online::ServiceSettings::load(settingsPath))
{
}

UpdateChecker::UpdateChecker(QObject* parent, QString settingsPath, tesk::online::ServiceSettings services)
    : QObject(parent),
      openUrl([](const QUrl& url) { QDesktopServices::openUrl(url); }),
      runningVersion(QLatin1String(tesk::appInfo::version)),
      settingsPath(std::move(settingsPath)),
      services(std::move(services))
{
}

UpdateChecker::~UpdateChecker() = default;

// check does not ask this itself, so whoever starts an automatic check has to.
bool UpdateChecker::enabled() const
{
    const QSettings settings(settingsPath, QSettings::IniFormat);
    return settings.value(QStringLiteral("Startup/CheckUpdates"), true).toBool();
}

void UpdateChecker::check(bool interactive, QWidget* parent)
{
    if (running) {
        if (interactive) {
            // Only the latest parent is kept: several requests during one check end in a single
            // answer.
            askedMeanwhile = true;
            askedParent = parent;
        }
        return;
    }
    if (failed && !interactive)
        return;
    // The window may close before the answer arrives; the QPointer then turns null instead of
    // dangling.
    const QPointer<QWidget> guardedParent(parent);
    const QUrl url = tesk::online::serviceUrl(services.updates, QStringLiteral("/version.php"));
    if (!tesk::online::allowedUrl(url)) {
        failed = true;
        inform(interactive, guardedParent,
               QStringLiteral("Could not connect to the update server. Automatic checks will not retry this "
                              "session.\n\nThe update server's address must use https."));
        return;
    }
    // Set only once the address has passed, so the early return above cannot leave the checker
    // busy for good.
    running = true;
    QNetworkRequest request = tesk::online::boundedRequest(url, services.updateTimeoutMs);
    request.setRawHeader("User-Agent", "TeskRivare-UpdateCheck");
    QNetworkReply* reply = network.get(request);
    const auto body = tesk::online::readBounded(reply, maxVersionBytes, tesk::online::Overflow::Truncate);
    // With this as the context object, Qt drops the connection when the checker is destroyed.
    connect(reply, &QNetworkReply::finished, this, [this, reply, body, interactive, guardedParent] {
        // The handler runs from the event loop: nothing may escape it.
        try {
            replyFinished(reply, *body, interactive, guardedParent);
        } catch (const std::exception&) {
            // Without clearing running, later checks would be ignored as if one still waited.
            running = false;
            askedMeanwhile = false;
            failed = true;
        }
    });
}

void UpdateChecker::replyFinished(QNetworkReply* reply, const tesk::online::ReplyBody& body, bool interactive,
                                  QPointer<QWidget> parent)
{
    // Cleared before any dialog opens, since a dialog runs its own event loop in which a new check
    // may be asked for.
    running = false;
    // Reads and clears the request in one step; an automatic check then answers as an interactive
    // one, on the window that asked last.
    if (std::exchange(askedMeanwhile, false)) {
        interactive = true;
        parent = askedParent;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Stopping the transfer at the cap is our own doing, not an error of the answer.
    const bool transferred = reply->error() == QNetworkReply::NoError || body.truncated;
    // Without an HTTP answer the status attribute is empty and reads as 0, so the network error
    // text is shown instead.
    const QString detail = status > 0 ? QStringLiteral("HTTP %1").arg(status) : reply->errorString();
    // Deferred, because this code runs inside the reply's own finished signal; the reply is not
    // used after this line.
    reply->deleteLater();

    if (!transferred || status != 200 || body.redirectRefused) {
        failed = true;
        inform(interactive, parent,
               QStringLiteral("Could not connect to the update server. Automatic checks will not retry this "
                              "session.\n\n")
                   + detail);
        return;
    }
    // The server was reached, so automatic checks are allowed again even if the body turns out to
    // hold no version.
    failed = false;
    const QVersionNumber latest = latestForPlatform(body.bytes);
    if (latest.isNull()) {
        inform(interactive, parent, QStringLiteral("No valid version was returned by the update server."));
        return;
    }
    // Compared number by number, not as text: 1.10.0 is newer than 1.9.0.
    if (QVersionNumber::compare(latest, parseVersion(runningVersion)) <= 0) {
        inform(interactive, parent, QStringLiteral("Tesk Rivare is up to date."));
        return;
    }
    // No test of interactive here: a newer version is offered after an automatic check too.
    if (parent)
        offerUpdate(latest, parent);
}

// Callers report each outcome here without testing who asked; automatic checks and closed windows
// are filtered out in this one place.
void UpdateChecker::inform(bool interactive, const QPointer<QWidget>& parent, const QString& text)
{
    if (interactive && parent)
        tesk::online::showMessage(runDialog, parent, QMessageBox::Information, QStringLiteral("Check for Updates"), text);
}

void UpdateChecker::offerUpdate(const QVersionNumber& latest, const QPointer<QWidget>& parent)
{
    QSettings settings(settingsPath, QSettings::IniFormat);
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("UpdateAvailable"));
    dialog.setWindowTitle(QStringLiteral("Tesk Rivare Update Available"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* message = new QLabel(QStringLiteral("Tesk Rivare %1 is available for your platform.\nYou are running version %2.")
                                   .arg(latest.toString(), runningVersion),
                               &dialog);
    message->setTextFormat(Qt::PlainText);
    layout->addWidget(message);
    auto* skip = new QCheckBox(QStringLiteral("Don't check for updates on startup"), &dialog);
    skip->setObjectName(QStringLiteral("SkipUpdateCheckOnStartup"));
    // The box is worded the other way round from the setting: a stored true shows as unchecked.
    skip->setChecked(!settings.value(QStringLiteral("Startup/CheckUpdates"), true).toBool());
    layout->addWidget(skip);
    auto* buttons = new QDialogButtonBox(&dialog);
    buttons->addButton(QStringLiteral("Open Website"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("OpenWebsite"));
    buttons->addButton(QStringLiteral("No"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("NotNow"));
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);

    // An empty runDialog falls back to the dialog's own exec.
    const int answer = runDialog ? runDialog(dialog) : dialog.exec();
    const bool checkOnStartup = !skip->isChecked();
    // Stored whichever button closed the dialog, so the choice counts with "No" as well.
    settings.setValue(QStringLiteral("Startup/CheckUpdates"), checkOnStartup);
    // Written out now, before the browser is opened.
    settings.sync();
    // The preferences dialog, when it is the parent, shows the same choice.
    if (parent != nullptr) {
        if (auto* option = parent->findChild<QCheckBox*>(QStringLiteral("CheckUpdatesOnStartup")))
            option->setChecked(checkOnStartup);
    }
    if (answer == QDialog::Accepted && openUrl)
        openUrl(services.website);
}

// Each form gives null for the others, so the order decides: the text "v1.4.2" fails as XML and
// matches as plain text, while a JSON object fails both and reaches the last step.
QVersionNumber UpdateChecker::latestForPlatform(const QByteArray& body)
{
    QVersionNumber version = xmlVersion(body);
    if (version.isNull())
        version = matchedVersion(QString::fromUtf8(body));
    if (version.isNull())
        version = jsonObjectVersion(body);
    return version;
}

// Does not insist on three numbers as matchedVersion does: fromString takes the leading numbers
// and stops at the rest, so "v2.1.0-beta" gives 2.1.0.
QVersionNumber UpdateChecker::parseVersion(const QString& text)
{
    static const QRegularExpression leadingV(QStringLiteral("^[vV]"));
    QString plain = text;
    plain.remove(leadingV);
    return QVersionNumber::fromString(plain);
}

// A JSON number, such as 1.4, leaves the text empty, and that fails the match.
QVersionNumber UpdateChecker::jsonVersion(const QJsonValue& value)
{
    QString text;
    if (value.isString())
        text = value.toString();
    else if (value.isObject() && value.toObject().value(QStringLiteral("version")).isString())
        text = value.toObject().value(QStringLiteral("version")).toString();
    return matchedVersion(text);
}
