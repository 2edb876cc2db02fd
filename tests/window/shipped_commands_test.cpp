// Every command of the shipped menus and toolbars reaches a handler: each one is dispatched through the window as
// the user's click would, with every dialog, question, file choice and menu answered "Cancel", and none may answer
// that it is not implemented yet.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProgressDialog>
#include <QSet>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "model/score.h"
#include "tests/model/score_builder.h"
#include "tests/window/quiet_window.h"
#include "view/score_page.h"
#include "window/commands/dispatcher.h"
#include "window/main_window.h"

namespace {

using tesk::Json;

// Commands the window builds a menu or toolbar entry for, but which still have no handler: each one named here
// must be built or taken out of the interface.
const QStringList knownUnhandledCommands = {
    // "Classic Buttons" stands in the View menu for the old toolbar look; no handler gives it one yet.
    QStringLiteral("View_ClassicButtons"),
};

// Records of the interface definition that are not commands: the builder makes no action of them (the Settings
// menu's own record, and entries the window leaves out).
const QStringList recordsWithoutAction = {QStringLiteral("Menu_Settings"), QStringLiteral("Transport_MidiInput"),
                                          QStringLiteral("View_ShowDynamics"), QStringLiteral("View_Permute")};

// Commands that would end the test's own window; they are checked on their route instead.
const QStringList routeCheckedCommands = {QStringLiteral("File_Exit")};

void collectShippedIds(const QJsonArray& entries, QStringList& ids)
{
    for (const QJsonValue& entry : entries) {
        const QJsonObject record = entry.toObject();
        if (record.contains(QLatin1String("children")))
            collectShippedIds(record.value(QLatin1String("children")).toArray(), ids);
        else if (record.contains(QLatin1String("id")) && !ids.contains(record.value(QLatin1String("id")).toString()))
            ids << record.value(QLatin1String("id")).toString();
    }
}

// The command ids of the interface definition shipped beside the program, menus and toolbars together.
QStringList shippedCommandIds()
{
    QFile file(QCoreApplication::applicationDirPath() + QStringLiteral("/assets/ui.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    QStringList ids;
    collectShippedIds(root.value(QLatin1String("menus")).toArray(), ids);
    collectShippedIds(root.value(QLatin1String("toolbars")).toArray(), ids);
    return ids;
}

// Two tracks of two bars with notes under the cursor, so that the note and beat commands have something to act on.
Json shippedCommandScore()
{
    tesk::testing::ScoreBuilder builder;
    builder.track();
    for (int bar = 0; bar < 2; ++bar) {
        builder.bar();
        for (std::size_t track = 0; track < 2; ++track)
            builder.onTrack(track).beats(4, tesk::testing::beat(tesk::testing::duration(4),
                                                                {tesk::testing::note(2, 3), tesk::testing::note(3, 2)}));
    }
    return builder.take();
}

TEST(ShippedCommands, EveryCommandOfTheMenusAndToolbarsHasAHandler)
{
    QTemporaryDir folder;
    const QString settingsPath = folder.filePath(QStringLiteral("TeskRivare.ini"));
    {
        // The tab service is asked nothing real: its address is a closed port of this machine.
        QSettings settings(settingsPath, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Online/SongsterrService"), QStringLiteral("http://127.0.0.1:9/"));
        settings.setValue(QStringLiteral("Online/SongsterrContent"), QStringLiteral("http://127.0.0.1:9/"));
        settings.setValue(QStringLiteral("Online/UpdateServer"), QStringLiteral("http://127.0.0.1:9/"));
    }
    QStringList messages;
    auto window = tesk::testing::quietWindow(settingsPath, messages);
    window->askSaveChanges = [](const QString&) { return tesk::newScore::Answer::Cancel; };
    window->chooseScoreFile = [](bool, const QString&) { return QString(); };
    QStringList opened;
    window->modalRunner.setScript([&opened](QDialog& dialog) {
        opened << dialog.objectName();
        dialog.reject();
    });
    window->modalRunner.setProgressScript([](QProgressDialog& progress) { progress.cancel(); });
    window->runChannelMenu = [](QMenu&, const QPoint&) {};
    window->runContextMenu = [](QMenu&, const QPoint&) {};
    window->resize(1200, 800);
    window->show();
    QCoreApplication::processEvents();

    const QStringList ids = shippedCommandIds();
    ASSERT_GT(ids.size(), 100) << "the interface definition beside the test binary";
    const Json document = shippedCommandScore();
    QStringList unhandled;
    QStringList missing;
    for (const QString& id : ids) {
        SCOPED_TRACE(id.toStdString());
        QAction* action = window->actions.value(id);
        if (action == nullptr) {
            missing << id;
            continue;
        }
        if (routeCheckedCommands.contains(id)) {
            const tesk::commands::Route route = tesk::commands::routeCommand(id, {});
            EXPECT_NE(route.handler, tesk::commands::Handler::NotImplemented);
            continue;
        }
        // Each command starts from the same score, page layout and cursor, whatever the one before did.
        if (window->preferences.layout != QLatin1String("Page"))
            window->dispatch(QStringLiteral("View_PageMode"), QString());
        window->installScore(std::make_shared<tesk::Score>(Json(document)), true);
        window->scorePage->cursorBar = 0;
        window->scorePage->cursorBeat = 1;
        window->scorePage->cursorString = 2;
        // A command greyed out here is still one a user reaches elsewhere: it is run all the same.
        action->setEnabled(true);
        messages.clear();
        window->dispatch(id, action->text());
        window->stopPlayback();
        for (const QString& message : std::as_const(messages))
            if (message.endsWith(QStringLiteral(" is not implemented yet.")))
                unhandled << id;
    }
    EXPECT_EQ(missing, recordsWithoutAction) << "shipped ids without an action";
    EXPECT_EQ(unhandled.join(QStringLiteral(", ")).toStdString(),
              knownUnhandledCommands.join(QStringLiteral(", ")).toStdString());
    EXPECT_TRUE(opened.contains(QStringLiteral("AboutBox"))) << "the about box waits on no loop of its own";
    EXPECT_TRUE(opened.contains(QStringLiteral("TransposeDialog"))) << "a tool's dialog was reached and cancelled";
    window->hide();
}

}
