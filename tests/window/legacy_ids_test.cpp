/*
 * Checks the table that pairs old identifiers with current ones, and the migration that applies it
 * to a settings file. Shortcuts are written to a temporary INI file, migrated, then read back
 * through a second QSettings. Toolbar layouts go through real main windows: one with old object
 * names saves its state, and one with current names must restore it after the migration. The key
 * Interface/EnglishIdentifiers marks a file as migrated, and a file that already has it keeps its
 * old keys.
 */
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>

#include <memory>

#include "tests/window/window_test_app.h"
#include "window/commands/legacy_ids.h"

namespace {

using Values = QList<std::pair<QString, QVariant>>;

// A QMainWindow with the named toolbars, all in the top area.
std::unique_ptr<QMainWindow> hostWith(const QStringList& names)
{
    auto host = std::make_unique<QMainWindow>();
    for (const QString& name : names) {
        auto* toolbar = new QToolBar(name, host.get());
        // QMainWindow identifies toolbars in a saved state by object name, so without this line
        // the layout could not be matched to them.
        toolbar->setObjectName(name);
        host->addToolBar(Qt::TopToolBarArea, toolbar);
    }
    return host;
}

// A saved layout of old-named toolbars with "TBToolbar_Note" moved to the bottom.
QByteArray oldLayout()
{
    auto host = hostWith({QStringLiteral("TBToolbar_Standard"), QStringLiteral("TBToolbar_Note")});
    // Adding a toolbar that the window already holds moves it, so the host still has two toolbars,
    // now in different areas.
    host->addToolBar(Qt::BottomToolBarArea, host->findChild<QToolBar*>(QStringLiteral("TBToolbar_Note")));
    // The 0 is the state's version. restoreState must be given the same number, or it refuses the
    // data and returns false.
    return host->saveState(0);
}

}

TEST(LegacyIdentifiers, EveryIdentifierOccursOnceAndNoOldIdIsCurrent)
{
    const auto& pairs = tesk::ui::legacyIdentifierPairs();
    ASSERT_EQ(pairs.size(), 231);
    // A set drops duplicates, so a size equal to the number of pairs proves that no identifier
    // occurs twice on that side.
    QSet<QString> olds;
    QSet<QString> currents;
    int toolbars = 0;
    for (const auto& pair : pairs) {
        olds.insert(pair.old);
        currents.insert(pair.current);
        toolbars += pair.old.startsWith(QLatin1String("TBToolbar_")) ? 1 : 0;
    }
    EXPECT_EQ(olds.size(), 231);
    EXPECT_EQ(currents.size(), 231);
    EXPECT_FALSE(olds.intersects(currents));
    EXPECT_EQ(toolbars, 14);
}

TEST(LegacyIdentifiers, StoredShortcutsMoveToTheCurrentIdsOnce)
{
    struct Case {
        const char* name;
        Values before;
        Values after;            // keys with the value they must hold
        QStringList absent;      // keys that must be gone
    };
    const QString open = QStringLiteral("Shortcuts/File_Open");
    const QString oldOpen = QStringLiteral("Shortcuts/Fichier_Ouvrir");
    const QString flag = QStringLiteral("Interface/EnglishIdentifiers");
    // When both names are stored, the current one wins: old Ctrl+K beside current Ctrl+O leaves
    // Ctrl+O, and the old key goes. The marked file shows the migration stopping at the flag: its
    // old key stays and no current key appears.
    const Case cases[] = {
        {"old key only", {{oldOpen, QStringLiteral("Ctrl+K")}}, {{open, QStringLiteral("Ctrl+K")}, {flag, true}},
         {oldOpen}},
        {"current key wins", {{oldOpen, QStringLiteral("Ctrl+K")}, {open, QStringLiteral("Ctrl+O")}},
         {{open, QStringLiteral("Ctrl+O")}}, {oldOpen}},
        {"no shortcut moves as no shortcut", {{QStringLiteral("Shortcuts/Edition_Annuler"), QString()}},
         {{QStringLiteral("Shortcuts/Edit_Undo"), QString()}}, {QStringLiteral("Shortcuts/Edition_Annuler")}},
        {"families and the empty ending",
         {{QStringLiteral("Shortcuts/Tempo_Coef"), QStringLiteral("F9")},
          {QStringLiteral("Shortcuts/DoigteMG3"), QStringLiteral("Alt+3")},
          {QStringLiteral("Shortcuts/Mesure_DaSegnoSegnoAlFine"), QStringLiteral("Ctrl+F")}},
         {{QStringLiteral("Shortcuts/Tempo_Coefficient"), QStringLiteral("F9")},
          {QStringLiteral("Shortcuts/Fingering_Left3"), QStringLiteral("Alt+3")},
          {QStringLiteral("Shortcuts/BarNotation_DaSegnoSegnoAlFine"), QStringLiteral("Ctrl+F")}},
         {QStringLiteral("Shortcuts/Tempo_Coef"), QStringLiteral("Shortcuts/DoigteMG3")}},
        {"a migrated file is left alone", {{flag, true}, {oldOpen, QStringLiteral("Ctrl+K")}},
         {{oldOpen, QStringLiteral("Ctrl+K")}}, {open}},
        {"a file without old names is only marked", {{open, QStringLiteral("Ctrl+O")}},
         {{open, QStringLiteral("Ctrl+O")}, {flag, true}}, {}},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        QSettings settings(folder.filePath(QStringLiteral("TeskRivare.ini")), QSettings::IniFormat);
        for (const auto& [key, value] : c.before)
            settings.setValue(key, value);
        tesk::ui::migrateLegacyIdentifiers(settings);
        settings.sync();
        QSettings reread(settings.fileName(), QSettings::IniFormat);
        // Values are compared as text because an INI file stores text: the flag written as true
        // reads back as "true", which is also what the expected QVariant gives.
        for (const auto& [key, value] : c.after)
            EXPECT_EQ(reread.value(key).toString(), value.toString()) << c.name << " " << key.toStdString();
        for (const QString& key : c.absent)
            EXPECT_FALSE(reread.contains(key)) << c.name << " " << key.toStdString();
    }
}

TEST(LegacyIdentifiers, SavedToolbarLayoutsRestoreTheRenamedToolbarsInTheirPlaces)
{
    tesk::testing::windowApplication();
    for (const QString& key : {QStringLiteral("Toolbars/UnifiedLayout"), QStringLiteral("Toolbars/UpperLayout")}) {
        QTemporaryDir folder;
        QSettings settings(folder.filePath(QStringLiteral("TeskRivare.ini")), QSettings::IniFormat);
        // The toolbar names sit inside the saved bytes, so the migration has to rewrite the value
        // itself; the settings key stays the same.
        settings.setValue(key, oldLayout());
        tesk::ui::migrateLegacyIdentifiers(settings);

        // Both toolbars start in the top area, so finding the note toolbar at the bottom later can
        // only come from the restored state.
        auto host = hostWith({QStringLiteral("Toolbar_Standard"), QStringLiteral("Toolbar_Note")});
        ASSERT_TRUE(host->restoreState(settings.value(key).toByteArray(), 0)) << key.toStdString();
        EXPECT_EQ(host->toolBarArea(host->findChild<QToolBar*>(QStringLiteral("Toolbar_Note"))),
                  Qt::BottomToolBarArea)
            << key.toStdString();
        EXPECT_EQ(host->toolBarArea(host->findChild<QToolBar*>(QStringLiteral("Toolbar_Standard"))),
                  Qt::TopToolBarArea)
            << key.toStdString();
    }
}
