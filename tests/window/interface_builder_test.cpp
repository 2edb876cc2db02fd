/*
 * Builds interfaces from small definitions and checks the menus, toolbars, keys, output list and
 * style sheet that come out, and that a broken definition throws. Each test works in a temporary
 * folder that stands in for the assets folder and can also hold the settings file. The definition
 * and settings must be on disk, and the outputs and callbacks set on the harness, before
 * buildInterface is called.
 */
#include "window/interface/interface_builder.h"

#include <gtest/gtest.h>

#include <QActionGroup>
#include <QComboBox>
#include <QFile>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>

#include "tests/window/interface_harness.h"

namespace {

using tesk::Json;
using tesk::testing::InterfaceHarness;
using tesk::testing::item;

// The test framework makes a new fixture object for each test, so no ui.json or settings file
// carries over.
class InterfaceBuilder : public ::testing::Test {
protected:
    void SetUp() override
    {
        tesk::testing::windowApplication();
        // A fatal failure here keeps the test body from running without a folder.
        ASSERT_TRUE(folder.isValid());
    }

    QString assets() const { return folder.path() + QLatin1Char('/'); }

    // Opening for writing truncates an older definition, and the file is flushed and closed when
    // it goes out of scope, before a build reads it.
    void writeDefinition(const QByteArray& text) const
    {
        QFile file(folder.filePath(QStringLiteral("ui.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir folder;
};

TEST_F(InterfaceBuilder, StyleSheetRulesInOrder)
{
    const QString sheet = tesk::ui::baseStyleSheet();
    EXPECT_TRUE(sheet.startsWith(
        QStringLiteral("QMenuBar { background: palette(window); color: palette(window-text); } QMenuBar::item { ")));
    EXPECT_TRUE(sheet.endsWith(
        QStringLiteral("QMenu::item:selected { background: #386995; color: white; border-radius: 3px; }")));
    // Pins the order of two neighboring rules, with popupMode 2 directly before popupMode 1.
    EXPECT_TRUE(sheet.contains(QStringLiteral(
        "QToolButton[popupMode=\"2\"] { padding-left: 2px; padding-right: 14px; } QToolButton[popupMode=\"1\"] {")));
    // Each rule opens one brace, so this counts the rules.
    EXPECT_EQ(sheet.count(QLatin1Char('{')), 20);
}

TEST_F(InterfaceBuilder, BuildsMenusToolbarsOutputsAndRestoresShortcuts)
{
    // File_Open stands in the menu with a shortcut and on the toolbar without one; its default
    // must still come out as Ctrl+O below.
    const Json definition{
        {"menus", Json::array({{{"id", "Menu_File"}, {"label", "&File"},
                                {"children", Json::array({item("File_Open", "&Open", {{"shortcut", 16463}})})}},
                               {{"id", "Menu_Edit"}, {"label", "&Edit"}, {"children", Json::array({item("Edit_Undo")})}}})},
        {"toolbars", Json::array({{{"name", "Toolbar_Standard"}, {"label", "Standard"}, {"row", 1},
                                   {"children", Json::array({item("File_Open"), item("Edit_Undo")})}}})},
    };
    writeDefinition(QByteArray::fromStdString(definition.dump()));
    {
        // The inner block ends the life of the settings object, which writes the values to the
        // file before the build reads them.
        QSettings settings(folder.filePath(QStringLiteral("TeskRivare.ini")), QSettings::IniFormat);
        settings.setValue(QStringLiteral("Shortcuts/File_Open"), QStringLiteral("F4"));
        // A stored empty value means no key at all, unlike a missing entry, which leaves the
        // default.
        settings.setValue(QStringLiteral("Shortcuts/Navigate_BarEnd"), QString());
    }
    InterfaceHarness h(assets());
    h.build.settingsPath = folder.filePath(QStringLiteral("TeskRivare.ini"));
    h.build.outputs = {{QStringLiteral("Synth"), 0}, {QStringLiteral("Port 2"), 7}};
    QList<int> chosen;
    h.build.callbacks.outputChosen = [&](int index) { chosen << index; };
    tesk::ui::buildInterface(h.build);

    // The definition has no such menu, so the builder adds it by itself.
    EXPECT_NE(h.window->menuBar()->findChild<QMenu*>(QStringLiteral("OpenRecentFileMenu")), nullptr);
    EXPECT_NE(h.state.toolbars.value(QStringLiteral("Toolbar_Standard")), nullptr);
    EXPECT_NE(h.state.appearanceGroup, nullptr);
    EXPECT_TRUE(h.state.appearanceGroup->isExclusive());
    EXPECT_EQ(h.state.baseStyleSheet, tesk::ui::baseStyleSheet());
    EXPECT_EQ(h.window->styleSheet(), h.state.baseStyleSheet);
    EXPECT_EQ(h.action("File_Open")->shortcut().toString(QKeySequence::PortableText), QStringLiteral("F4"));
    // The stored F4 replaces the active key, while the property keeps the key from the definition.
    EXPECT_EQ(h.action("File_Open")->property("DefaultShortcut").toString(), QStringLiteral("Ctrl+O"));
    EXPECT_TRUE(h.action("Navigate_BarEnd")->shortcut().isEmpty());

    QComboBox* outputs = h.state.outputCombo;
    ASSERT_NE(outputs, nullptr);
    EXPECT_TRUE(outputs->isHidden());
    EXPECT_EQ(outputs->toolTip(), QStringLiteral("MIDI output device"));
    // Two outputs plus a closing entry "None", whose data is -1.
    ASSERT_EQ(outputs->count(), 3);
    EXPECT_EQ(outputs->itemText(1), QStringLiteral("Port 2"));
    EXPECT_EQ(outputs->itemData(1).toInt(), 7);
    EXPECT_EQ(outputs->itemText(2), QStringLiteral("None"));
    EXPECT_EQ(outputs->itemData(2).toInt(), -1);
    outputs->setCurrentIndex(2);
    // The callback gets the position in the list, 2, and not the item's data, -1. The single entry
    // also shows that filling the list during the build called nothing.
    EXPECT_EQ(chosen, QList<int>{2});
}

TEST_F(InterfaceBuilder, BrokenDefinitionsStopTheBuild)
{
    struct Case {
        const char* name;
        const char* text;  // null: no file
    };
    // The first cases fail on reading or parsing, trailing comma and comment included; others are
    // valid JSON of the wrong shape.
    const Case cases[] = {
        {"missing file", nullptr},
        {"syntax error", "{\"menus\": [], \"toolbars\": [],}"},
        {"comment", "{\"menus\": [] /* no */, \"toolbars\": []}"},
        {"no menus", "{\"toolbars\": []}"},
        {"no toolbars", "{\"menus\": []}"},
        {"menus not an array", "{\"menus\": {}, \"toolbars\": []}"},
        {"not an object", "[]"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        // Clears the file of the previous case, so that a case without text really has none.
        QFile::remove(folder.filePath(QStringLiteral("ui.json")));
        // An empty text still writes a file, which keeps "empty" apart from "missing file".
        if (c.text != nullptr)
            writeDefinition(c.text);
        // A new harness for each case, so nothing left by an interrupted build reaches the next
        // one.
        InterfaceHarness h(assets());
        EXPECT_THROW(tesk::ui::buildInterface(h.build), std::exception) << c.name;
    }
}

}
