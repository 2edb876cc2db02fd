/*
 * Opens a main window on a settings file with old shortcut names, then checks that its actions and
 * the stored file use the current ones.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "tests/window/window_test_app.h"
#include "window/main_window.h"

TEST(LegacySettingsWindow, TheWindowReadsAnOldSettingsFileUnderCurrentNames)
{
    tesk::testing::windowApplication();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("TeskRivare.ini"));
    {
        // The block ends this object's life, so its values are written out before the window opens
        // the same file.
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue(QStringLiteral("Shortcuts/Fichier_Ouvrir"), QStringLiteral("Ctrl+K"));
        settings.setValue(QStringLiteral("Shortcuts/Lecture_EnBoucle"), QString());
    }
    MainWindow window(path, QCoreApplication::applicationDirPath() + QStringLiteral("/assets/"));
    EXPECT_EQ(window.actions.value(QStringLiteral("File_Open"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+K")));
    // An empty stored shortcut means no shortcut, and it must survive the renaming as such.
    EXPECT_TRUE(window.actions.value(QStringLiteral("Transport_Loop"))->shortcut().isEmpty());
    QSettings settings(path, QSettings::IniFormat);
    EXPECT_TRUE(settings.value(QStringLiteral("Interface/EnglishIdentifiers")).toBool());
    EXPECT_FALSE(settings.contains(QStringLiteral("Shortcuts/Fichier_Ouvrir")));
}
