/*
 * Checks how the update checker reads a version from plain text, XML or JSON, and how whole checks
 * behave against a loopback server. The fixture replaces the checker's two hooks, so dialogs and
 * opened addresses are recorded in lists instead of reaching the user. A check returns before its
 * answer arrives, so tests run the event loop until checking() is false. A failed check leaves the
 * checker blocked for automatic checks, which makes the order of the checks in a test matter.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <memory>

#include "online/update_checker.h"
#include "tests/common/loopback_http_server.h"

namespace {

using tesk::testing::HttpReply;

TEST(UpdateVersions, ReplyFormsAndRefusals)
{
    struct Case {
        const char* name;
        QByteArray body;
        const char* expected;  // empty: no version
    };
    // A version needs exactly three numbers, with an optional "v" and blanks around it. XML counts
    // only inside the linux section, where a bad entry is passed over for the next: "latest" is
    // skipped and 1.6.0 taken. In JSON the Linux entries win over the general "version", so 1.4.26
    // is chosen over 8.0.0 and 9.9.9, and versions for other platforms are never used instead.
    const Case cases[] = {
        {"plain text with a v", "v1.5.0\n", "1.5.0"},
        {"plain text with a capital V", "  V2.0.1  ", "2.0.1"},
        {"two numbers", "1.5", ""},
        {"four numbers", "1.5.0.1", ""},
        {"text after the version", "1.5.0 beta", ""},
        {"XML linux section", "<versions><windows><version>2.0.0</version></windows><mac><version>3.0.0</version></mac>"
                              "<linux><version> 1.4.26 </version></linux></versions>", "1.4.26"},
        {"XML version outside the sections", "<versions><version>9.9.9</version><linux/></versions>", ""},
        {"XML bad version, then a good one", "<r><linux><version>latest</version><version>1.6.0</version></linux></r>", "1.6.0"},
        {"JSON latest_linux first", R"({"latest_linux": "1.4.26", "linux": "8.0.0", "version": "9.9.9"})", "1.4.26"},
        {"JSON platform object", R"({"linux": {"version": "V1.4.30"}, "version": "9.9.9"})", "1.4.30"},
        {"JSON versions member", R"({"versions": {"linux": "1.5.1", "windows": "7.0.0"}})", "1.5.1"},
        {"JSON versions not an object", R"({"versions": ["1.5.1"], "version": "1.5.2"})", "1.5.2"},
        {"JSON other platforms only", R"({"latest_macos": "1.9.0", "windows": "1.9.0"})", ""},
        {"JSON version as a number", R"({"version": 1.5})", ""},
        {"JSON array", R"(["1.5.0"])", ""},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        const QVersionNumber version = UpdateChecker::latestForPlatform(c.body);
        // A refused reply gives a null version, whose text is empty, so the empty expected strings
        // compare equal.
        EXPECT_EQ(version.toString(), QLatin1String(c.expected)) << c.name;
    }
    EXPECT_EQ(UpdateChecker::parseVersion(QStringLiteral("v1.4.25")), QVersionNumber(1, 4, 25));
    EXPECT_TRUE(UpdateChecker::jsonVersion(QJsonValue(15)).isNull());
}

// Runs a real checker on a temporary settings file, which keeps the user's own settings out of the
// tests. The checker is declared after the folder, the server and the window, so it is built from
// ready members and destroyed before them.
class UpdateCheck : public ::testing::Test {
public:
    UpdateCheck()
    {
        tesk::online::ServiceSettings services;
        services.updates = server.url();
        services.website = QUrl(QStringLiteral("https://example.org/tesk"));
        // Short, so that tests with a stalled server end quickly and well within the 10 seconds of
        // waitForReply().
        services.updateTimeoutMs = 300;
        checker = std::make_unique<UpdateChecker>(nullptr, settingsPath(), services);
        // Message boxes are recorded as "title|text" and answered with OK. The update dialog is
        // not a QMessageBox, so only its title is recorded, and answerUpdate decides the outcome;
        // without one the dialog counts as rejected.
        checker->runDialog = [this](QDialog& dialog) {
            if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
                shown << box->windowTitle() + QLatin1Char('|') + box->text();
                return int(QMessageBox::Ok);
            }
            shown << dialog.windowTitle();
            return answerUpdate ? answerUpdate(dialog) : int(QDialog::Rejected);
        };
        checker->openUrl = [this](const QUrl& url) { opened << url.toString(); };
    }

    QString settingsPath() const { return folder.filePath(QStringLiteral("TeskRivare.ini")); }

    void serveVersion(const QByteArray& body) { server.route("/version.php", HttpReply::json(body)); }

    // Runs one check and waits for its answer.
    void check(bool interactive)
    {
        checker->check(interactive, &window);
        waitForReply();
    }

    void waitForReply()
    {
        // The answer is delivered through this thread's event loop, so events must be processed
        // while waiting. The deadline turns a check that never ends into a failed test instead of
        // a hang.
        const QDeadlineTimer deadline(10000);
        while (checker->checking() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_FALSE(checker->checking());
    }

    QTemporaryDir folder;
    tesk::testing::LoopbackHttpServer server;
    QWidget window;
    std::unique_ptr<UpdateChecker> checker;
    QStringList shown;
    QStringList opened;
    std::function<int(QDialog&)> answerUpdate;
};

TEST_F(UpdateCheck, AnswersOfTheServerAsTheUserSeesThem)
{
    const QString connection = QStringLiteral("Check for Updates|Could not connect to the update server. Automatic checks will not retry this session.\n\n");
    struct Case {
        const char* name;
        HttpReply reply;
        QStringList interactive;
    };
    HttpReply notFound = HttpReply::notFound();
    // Whole, this is valid JSON with a newer version. The 70000 blanks push the closing brace past
    // 65536 bytes, so the cut text no longer parses and 9.9.9 must not be offered.
    HttpReply longJson = HttpReply::json(R"({"version": "9.9.9",)" + QByteArray(70000, ' ') + "}");
    // The running version is 1.4.25. The older case uses 1.4.9 because a comparison as text would
    // place "9" after "25" and offer it as an update.
    const Case cases[] = {
        {"same version", HttpReply::json("1.4.25"), {"Check for Updates|Tesk Rivare is up to date."}},
        {"older version", HttpReply::json("v1.4.9"), {"Check for Updates|Tesk Rivare is up to date."}},
        {"no valid version", HttpReply::json("1.5"), {"Check for Updates|No valid version was returned by the update server."}},
        {"a body past 64 KiB is cut before parsing", longJson,
         {"Check for Updates|No valid version was returned by the update server."}},
        {"newer version", HttpReply::json("1.4.26"), {"Tesk Rivare Update Available"}},
        {"not found", notFound, {connection + QStringLiteral("HTTP 404")}},
    };
    for (const Case& c : cases) {
        server.route("/version.php", c.reply);
        shown.clear();
        check(true);
        EXPECT_EQ(shown, c.interactive) << c.name;
        // Automatic checks are silent unless there is a newer version; a failure blocks them, so reset first.
        shown.clear();
        serveVersion("1.4.25");
        // An explicit check is sent even while automatic ones are blocked, and its good answer
        // lifts the block. Without it the automatic check after a failed case would be skipped,
        // and its silence would prove nothing.
        check(true);
        shown.clear();
        server.route("/version.php", c.reply);
        check(false);
        const QStringList automatic = c.interactive.first().startsWith(QLatin1String("Tesk Rivare Update"))
                                          ? c.interactive : QStringList();
        EXPECT_EQ(shown, automatic) << c.name << " (automatic)";
    }
}

TEST_F(UpdateCheck, RequestCarriesTheCheckersHeader)
{
    serveVersion("1.4.25");
    check(false);
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests.first().path, "/version.php");
    EXPECT_EQ(server.requests.first().headers.value("user-agent"), "TeskRivare-UpdateCheck");
}

TEST_F(UpdateCheck, FailureBlocksAutomaticChecksUntilAnExplicitOneSucceeds)
{
    server.route("/version.php", HttpReply::notFound());
    check(false);
    EXPECT_TRUE(shown.isEmpty());
    // The first failure was silent but is remembered, so this call must return without a request.
    check(false);
    EXPECT_EQ(server.requests.size(), 1) << "the automatic check after a failure is skipped";
    serveVersion("1.4.25");
    check(true);
    EXPECT_EQ(server.requests.size(), 2);
    check(false);
    EXPECT_EQ(server.requests.size(), 3) << "a good answer lifts the block";
}

TEST_F(UpdateCheck, StalledServerCountsAsAFailure)
{
    server.route("/version.php", HttpReply::stall());
    check(true);
    ASSERT_EQ(shown.size(), 1);
    // The text ends with a detail of the failure, so only its start is compared.
    EXPECT_TRUE(shown.first().startsWith(QLatin1String("Check for Updates|Could not connect"))) << shown.first().toStdString();
}

TEST_F(UpdateCheck, AnAutomaticRequestDuringAnotherIsIgnored)
{
    server.route("/version.php", HttpReply::stall());
    // Calls the checker directly, because the fixture's check() would wait for the first request
    // to end before the second call.
    checker->check(false, &window);
    checker->check(false, &window);
    waitForReply();
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_TRUE(shown.isEmpty()) << "only the automatic check ran, and it fails silently";
}

TEST_F(UpdateCheck, AskingWhileTheStartUpCheckWaitsAnswersWhenItEnds)
{
    struct Case {
        const char* name;
        HttpReply reply;
        QString answer;
    } const cases[] = {
        {"up to date", HttpReply::json("1.4.25"), QStringLiteral("Check for Updates|Tesk Rivare is up to date.")},
        {"no answer", HttpReply::stall(),
         QStringLiteral("Check for Updates|Could not connect to the update server. Automatic checks will not retry "
                        "this session.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.requests.clear();
        shown.clear();
        server.route("/version.php", c.reply);
        // The start-up check waits for the server when the user chooses "Check for Updates".
        server.onRequest = [this](const tesk::testing::HttpRequest&) {
            QTimer::singleShot(0, &window, [this] { checker->check(true, &window); });
        };
        checker->check(false, &window);
        waitForReply();
        // Left in place, the hook would queue another explicit check for every request further
        // down and spoil the silent check at the end.
        server.onRequest = nullptr;
        EXPECT_EQ(server.requests.size(), 1);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown.first().startsWith(c.answer)) << shown.first().toStdString();
        // The next automatic check is silent again.
        shown.clear();
        serveVersion("1.4.25");
        // Needed above all after the stalled case, whose failure blocks automatic checks. With the
        // block lifted, the check below really runs and its silence means something.
        check(true);
        shown.clear();
        check(false);
        EXPECT_TRUE(shown.isEmpty());
    }
}

TEST_F(UpdateCheck, NothingIsShownWhenTheParentIsGone)
{
    serveVersion("2.0.0");
    auto parent = std::make_unique<QWidget>();
    checker->check(true, parent.get());
    // No events run between the start of the check and this line, so the parent is gone before the
    // answer can be handled. Version 2.0.0 would otherwise bring up the update dialog.
    parent.reset();
    waitForReply();
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(UpdateCheck, UpdateDialogStoresTheStartupChoiceAndOpensTheWebsite)
{
    serveVersion("1.5.0");
    // Stands in for the option in the preferences. The checker is handed only the window, yet the
    // box must follow the choice made in the update dialog. The window owns it.
    auto* preferencesOption = new QCheckBox(&window);
    preferencesOption->setObjectName(QStringLiteral("CheckUpdatesOnStartup"));
    preferencesOption->setChecked(true);
    QString label;
    answerUpdate = [&label](QDialog& dialog) {
        // The label is copied here because the dialog can only be relied on while this callback
        // runs.
        label = dialog.findChild<QLabel*>()->text();
        auto* skip = dialog.findChild<QCheckBox*>(QStringLiteral("SkipUpdateCheckOnStartup"));
        EXPECT_FALSE(skip->isChecked());
        skip->setChecked(true);
        dialog.accept();
        return dialog.result();
    };
    check(true);
    EXPECT_EQ(label, QStringLiteral("Tesk Rivare 1.5.0 is available for your platform.\nYou are running version 1.4.25."));
    // The default is true, so the check passes only if false was really written to the file.
    EXPECT_FALSE(QSettings(settingsPath(), QSettings::IniFormat).value(QStringLiteral("Startup/CheckUpdates"), true).toBool());
    EXPECT_FALSE(preferencesOption->isChecked());
    EXPECT_EQ(opened, QStringList{"https://example.org/tesk"});
    EXPECT_FALSE(checker->enabled());

    // Answering "No" with the box unticked turns checks on again and opens nothing.
    opened.clear();
    answerUpdate = [](QDialog& dialog) {
        auto* skip = dialog.findChild<QCheckBox*>(QStringLiteral("SkipUpdateCheckOnStartup"));
        EXPECT_TRUE(skip->isChecked()) << "shows the stored choice";
        skip->setChecked(false);
        dialog.reject();
        return dialog.result();
    };
    // Checks on start-up are off at this point, but an explicit check still runs and shows the
    // dialog.
    check(true);
    EXPECT_TRUE(checker->enabled());
    EXPECT_TRUE(preferencesOption->isChecked());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(UpdateCheck, PlainHttpAwayFromThisMachineIsRefused)
{
    struct Case {
        const char* name;
        HttpReply reply;
    };
    // The second target is on this machine and is still refused, because its scheme is not a web
    // one.
    const Case cases[] = {
        {"redirect to plain http elsewhere", HttpReply::redirect("http://example.invalid/version.php")},
        {"redirect to another scheme", HttpReply::redirect("ftp://127.0.0.1/version.php")},
    };
    for (const Case& c : cases) {
        server.route("/version.php", c.reply);
        shown.clear();
        check(true);
        ASSERT_EQ(shown.size(), 1) << c.name;
        EXPECT_TRUE(shown.first().contains(QLatin1String("Could not connect"))) << c.name;
    }
    server.route("/elsewhere", HttpReply::json("1.4.25"));
    // Plain http is accepted as long as it stays on the loopback address, so this redirect is
    // followed to the version behind it.
    server.route("/version.php", HttpReply::redirect(server.url(QStringLiteral("/elsewhere")).toEncoded()));
    shown.clear();
    check(true);
    EXPECT_EQ(shown, QStringList{"Check for Updates|Tesk Rivare is up to date."}) << "loopback redirects are followed";

    tesk::online::ServiceSettings web;
    web.updates = QUrl(QStringLiteral("http://example.invalid"));
    UpdateChecker insecure(nullptr, settingsPath(), web);
    // The copied hook still writes to this fixture's list, so the messages of the second checker
    // can be read from shown.
    insecure.runDialog = checker->runDialog;
    shown.clear();
    insecure.check(true, &window);
    // Nothing waits for an answer here: an address refused from the start must be reported before
    // check() returns.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().contains(QLatin1String("Could not connect")));
}

}
