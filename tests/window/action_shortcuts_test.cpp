/*
 * Checks the two steps that bring stored shortcuts into use: fixStoredShortcuts() rewrites
 * outdated entries in the settings, and restoreShortcuts() then puts the stored keys on existing
 * actions. Entries live under Shortcuts/ followed by the action id. An absent entry and an empty
 * one mean different things: the first leaves the default key in place, the second removes it.
 */
#include "window/commands/action_shortcuts.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "tests/window/interface_harness.h"
#include "window/commands/action_factory.h"

namespace {

using tesk::testing::InterfaceHarness;
using tesk::testing::item;

class StoredShortcuts : public ::testing::Test {
protected:
    void SetUp() override
    {
        tesk::testing::windowApplication();
        ASSERT_TRUE(folder.isValid());
    }
    // Opens the ini file in the test's temporary folder, so the user's own settings stay
    // untouched. QSettings cannot be copied; the braces construct it directly in the caller's
    // object.
    QSettings settings() const { return {folder.filePath(QStringLiteral("TeskRivare.ini")), QSettings::IniFormat}; }

    QTemporaryDir folder;
};

TEST_F(StoredShortcuts, RepairsValuesOfOlderVersions)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> stored;
        std::vector<std::pair<const char*, const char*>> expected;  // "(none)" = key absent
    };
    const std::vector<Case> cases = {
        {"Ctrl+D on Bar_Delete is dropped", {{"Bar_Delete", "Ctrl+D"}}, {{"Bar_Delete", "(none)"}}},
        {"another Bar_Delete key stays", {{"Bar_Delete", "Ctrl+E"}}, {{"Bar_Delete", "Ctrl+E"}}},
        {"Ctrl+M on moving a note is cleared", {{"Voice_MoveNoteToActive", "Ctrl+M"}}, {{"Voice_MoveNoteToActive", ""}}},
        {"old transpose key moves", {{"Tools_TransposeBars", "Ctrl+Shift+T"}},
         {{"Tools_Transpose", "Ctrl+Shift+T"}, {"Tools_TransposeBars", "(none)"}}},
        {"old empty transpose key gives Ctrl+T", {{"Tools_TransposeBars", ""}},
         {{"Tools_Transpose", "Ctrl+T"}, {"Tools_TransposeBars", "(none)"}}},
        {"a set new key wins", {{"Tools_TransposeBars", "Ctrl+Shift+T"}, {"Tools_Transpose", "F4"}},
         {{"Tools_Transpose", "F4"}, {"Tools_TransposeBars", "(none)"}}},
        {"an empty new key is replaced", {{"Tools_TransposeBars", "F6"}, {"Tools_Transpose", ""}},
         {{"Tools_Transpose", "F6"}, {"Tools_TransposeBars", "(none)"}}},
    };
    for (const Case& c : cases) {
        {
            // The cases share one file, so it is cleared first. The enclosing block destroys this
            // object, which writes its changes out, before the results are read through a new one.
            QSettings s = settings();
            s.clear();
            for (const auto& [id, value] : c.stored)
                s.setValue(QStringLiteral("Shortcuts/") + QLatin1String(id), QString::fromLatin1(value));
            tesk::ui::fixStoredShortcuts(s);
        }
        QSettings s = settings();
        for (const auto& [id, value] : c.expected) {
            const QString key = QStringLiteral("Shortcuts/") + QLatin1String(id);
            // Absence needs contains(), because value() would return an empty string both for a
            // missing key and for one stored empty.
            if (QLatin1String(value) == QLatin1String("(none)"))
                EXPECT_FALSE(s.contains(key)) << c.name;
            else
                EXPECT_EQ(s.value(key).toString(), QString::fromLatin1(value)) << c.name;
        }
    }
}

TEST_F(StoredShortcuts, StoredKeysOverrideDefaultsWhichStayRecorded)
{
    InterfaceHarness h;
    QAction* save = tesk::ui::command(h.build, item("File_Save", "&Save", {{"shortcut", 16467}}));
    QAction* open = tesk::ui::command(h.build, item("File_Open", "&Open", {{"shortcut", 16463}}));
    QAction* undo = tesk::ui::command(h.build, item("Edit_Undo", "&Undo", {{"shortcut", 16384 + 90}}));
    QSettings s = settings();
    s.setValue(QStringLiteral("Shortcuts/File_Save"), QStringLiteral("F2"));
    // Stored but empty, so Open loses its key while its recorded default stays Ctrl+O. Undo has no
    // entry at all and keeps Ctrl+Z, which is 16384 + 90.
    s.setValue(QStringLiteral("Shortcuts/File_Open"), QString());
    tesk::ui::restoreShortcuts(h.state.actions, s);
    EXPECT_EQ(save->shortcut().toString(QKeySequence::PortableText), QStringLiteral("F2"));
    EXPECT_TRUE(open->shortcut().isEmpty());
    EXPECT_EQ(open->property("DefaultShortcut").toString(), QStringLiteral("Ctrl+O"));
    EXPECT_EQ(undo->shortcut().toString(QKeySequence::PortableText), QStringLiteral("Ctrl+Z"));
}

}
