#pragma once
// A preferences dialog over a settings file in a temporary folder and the program's assets, whose boxes and
// choosers are answered by the test.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

#include "app/preferences.h"
#include "dialogs/modal_runner.h"
#include "dialogs/preferences/preferences_dialog.h"

namespace tesk::testing {

struct PreferencesFixture : ::testing::Test {
    QString settings() const { return folder.filePath(QStringLiteral("TeskRivare.ini")); }
    static QString assets() { return QCoreApplication::applicationDirPath() + QStringLiteral("/assets/"); }

    std::unique_ptr<PreferencesDialog> open(const Preferences& record = Preferences())
    {
        auto dialog = std::make_unique<PreferencesDialog>(
            record, settings(), QList<QString>{QStringLiteral("Recording Destination 1"), QStringLiteral("Recording Destination 2")},
            assets(), nullptr);
        dialog->showWarning = [this](const QString& title, const QString& text) { messages << title + ": " + text; };
        dialog->showInformation = [this](const QString& title, const QString& text) { messages << title + ": " + text; };
        dialog->runner = &runner;
        dialog->applyCallback = [this] { ++applied; };
        dialog->revertCallback = [this] { ++reverted; };
        return dialog;
    }

    // Every key the record writes, as the settings file reads it back: records compare by what they store.
    QMap<QString, QVariant> stored(const Preferences& record)
    {
        const QString path = folder.filePath(QStringLiteral("compare-%1.ini").arg(++comparisons));
        EXPECT_TRUE(record.save(path));
        const QSettings file(path, QSettings::IniFormat);
        QMap<QString, QVariant> keys;
        for (const QString& key : file.allKeys())
            keys.insert(key, file.value(key));
        return keys;
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
    }

    QTemporaryDir folder;
    tesk::dialogs::ModalRunner runner;
    QStringList messages;
    int applied = 0;
    int reverted = 0;
    int comparisons = 0;
};

}
