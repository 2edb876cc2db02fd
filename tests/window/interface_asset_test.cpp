// The interface definition shipped in the assets folder: it builds, names only ids the program knows,
// gives no key to two commands, has every icon it names, and looks right in light and dark windows.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSet>
#include <QToolBar>

#include <set>
#include <string>

#include "tests/window/interface_harness.h"
#include "window/commands/command_ids.h"
#include "window/interface/interface_builder.h"
#include "window/interface/ui_definition.h"

namespace {

using tesk::Json;
using tesk::testing::InterfaceHarness;

// Checks the shipped ui.json in two ways, as plain JSON and as a built window. The JSON tests load
// the definition, flatten its menu and toolbar trees into sets of ids and icons, and compare those
// with the program's id tables and the assets folder. The window tests let the builder fill an
// interface state and then read actions, keys and toolbars from it. The application has to exist
// before its folder can be asked for, so the path helper starts it first. The picture test also
// changes the application-wide palette and puts it back.
QString assetsFolder()
{
    tesk::testing::windowApplication();
    return QApplication::applicationDirPath() + QStringLiteral("/assets/");
}

Json shippedDefinition()
{
    return tesk::ui::loadInterfaceDefinition(assetsFolder() + QStringLiteral("ui.json"));
}

// Sets, so an id used in a menu and again on a toolbar counts once. An id can stand in both
// commands and containers if it has children in one place and none in another.
struct Names {
    std::set<std::string> commands;
    std::set<std::string> containers;
    std::set<std::string> icons;
};

// Walks the tree depth first. A Menu_File record whose children hold File_Open puts Menu_File in
// containers and File_Open in commands.
void collect(const Json& records, Names& names)
{
    for (const Json& record : records) {
        // Separators carry no id, so without this skip the empty default id would land among the
        // commands.
        if (record.value("separator", false))
            continue;
        if (record.contains("icon"))
            names.icons.insert(record.at("icon").get<std::string>());
        // An item without an id is not dropped: it goes on as an empty string and is checked like
        // the others.
        const std::string id = record.value("id", std::string());
        // Only a non-empty array makes a container; an item with an empty children list counts as
        // a command.
        if (record.contains("children") && record.at("children").is_array() && !record.at("children").empty()) {
            names.containers.insert(id);
            collect(record.at("children"), names);
        } else {
            names.commands.insert(id);
        }
    }
}

Names namesOf(const Json& definition)
{
    Names names;
    collect(definition.at("menus"), names);
    // A toolbar has a name instead of an id, so only its children are collected; NamesOnlyKnownIds
    // checks the names separately.
    for (const Json& toolbar : definition.at("toolbars")) {
        if (toolbar.contains("children"))
            collect(toolbar.at("children"), names);
    }
    return names;
}

TEST(ShippedInterface, NamesOnlyKnownIds)
{
    const Json definition = shippedDefinition();
    const Names names = namesOf(definition);
    for (const std::string& id : names.commands) {
        // Menu_Settings is accepted among the childless items although it need not be in the
        // command table.
        const bool special = id == "Menu_Settings";
        EXPECT_TRUE(tesk::ui::isCommandId(id) || special) << "unknown command id " << id;
    }
    // A command may have children of its own, so an id from either table will do for a container.
    for (const std::string& id : names.containers)
        EXPECT_TRUE(tesk::ui::isMenuId(id) || tesk::ui::isCommandId(id)) << "unknown menu id " << id;
    for (const Json& toolbar : definition.at("toolbars"))
        EXPECT_TRUE(tesk::ui::isToolbarName(toolbar.at("name").get<std::string>())) << toolbar.dump();
}

TEST(ShippedInterface, OffersEveryCommandTheProgramKnows)
{
    // Aliases of commands that are offered under their other id, and the toggle without a toolbar.
    const std::set<std::string_view> unoffered{"Tools_TransposeBars", "Track_GoToP", "Track_GoToN",
                                               "View_Toolbar_NoteDuration"};
    const Names names = namesOf(shippedDefinition());
    for (std::string_view id : tesk::ui::commandIds()) {
        if (unoffered.count(id) != 0 || id.starts_with("Navigate_"))  // the builder adds these itself
            continue;
        // The sets hold std::string with the default ordering, which cannot look up a string_view
        // directly.
        const std::string text(id);
        EXPECT_TRUE(names.commands.count(text) != 0 || names.containers.count(text) != 0) << "not offered: " << id;
    }
}

TEST(ShippedInterface, CommandTableHasNoEmptyOrRepeatedIds)
{
    // Shared by both loops, so an id must be unique across commands and menus together, not just
    // within its own table.
    std::set<std::string_view> seen;
    for (std::string_view id : tesk::ui::commandIds()) {
        EXPECT_FALSE(id.empty());
        EXPECT_TRUE(seen.insert(id).second) << "repeated " << id;
    }
    // Tempo_Coefficient is the one id excused from being unique here.
    for (std::string_view id : tesk::ui::menuIds())
        EXPECT_TRUE(seen.insert(id).second || id == "Tempo_Coefficient") << "repeated " << id;
}

TEST(ShippedInterface, EveryIconItNamesIsThere)
{
    const Names names = namesOf(shippedDefinition());
    // Guards against an empty pass: if no icons were collected, the loop below would check nothing
    // and succeed.
    EXPECT_GT(names.icons.size(), 100u);
    for (const std::string& icon : names.icons)
        EXPECT_TRUE(QFileInfo::exists(assetsFolder() + QString::fromStdString(icon))) << icon;
    // These files are checked whether or not the definition names them.
    for (const char* fixed : {"icons/Yes.png", "icons/OK.png", "icons/No.png", "icons/Cancel.png",
                              "icons/Sound_Stop.png", "icons/Sound_PlayFromTheCurrentPosition.png",
                              "icons/Note_QuarterNote.png", "icons/Bar_ForceBreakLine.png",
                              "icons/Bar_PreventBreakLine.png", "icons/Note_MixTable.png", "icons/Bar_Direction.png",
                              "icons/Bar_AlternateEndings.png", "icons/listen.png", "icons/Tuning_Add.png",
                              "icons/Tuning_Remove.png", "icons/Tools_IntelligentScaleDetection.png",
                              "icons/Note_8va.png", "icons/Edit_Undo.png", "icons/Edit_Cut.png",
                              "icons/Edit_Copy.png", "icons/Edit_Paste.png", "icons/Note_SixteenthNote.png",
                              "icons/Note_ThirtySecondNote.png", "icons/Note_SixtyFourthNote.png",
                              "icons/Note_ppp.png", "icons/Note_fff.png", "app.png"})
        EXPECT_TRUE(QFileInfo::exists(assetsFolder() + QLatin1String(fixed))) << fixed;
}

// The window as the program builds it: menus on the window, toolbars on an inner host.
struct ShippedWindow {
    // The member is initialized before the constructor body runs, so the harness is complete when
    // the build starts.
    InterfaceHarness h{assetsFolder()};
    ShippedWindow()
    {
        // The outputs have to be in place before the build, which fills the output list from them.
        h.build.outputs = {{QStringLiteral("Built-in synthesizer"), 0}};
        tesk::ui::buildInterface(h.build);
    }
};

TEST(ShippedInterface, BuildsAndGivesNoKeyToTwoCommands)
{
    ShippedWindow shipped;
    const auto& actions = shipped.h.state.actions;
    EXPECT_GT(actions.size(), 240);
    // Maps the text of each key to the object name of the action that holds it.
    QHash<QString, QString> owners;
    for (QAction* action : actions) {
        // Goes through all the keys of an action, not just its primary one, so a clash on a second
        // key is found too.
        for (const QKeySequence& key : action->shortcuts()) {
            // Portable text spells keys the same on each platform, which lets the literals below
            // match.
            const QString text = key.toString(QKeySequence::PortableText);
            EXPECT_FALSE(owners.contains(text)) << text.toStdString() << " belongs to "
                                                << owners.value(text).toStdString() << " and "
                                                << action->objectName().toStdString();
            // Replaces the former owner after a clash, so a third action with the same key is
            // reported against the second.
            owners.insert(text, action->objectName());
        }
    }
    EXPECT_EQ(owners.value(QStringLiteral("Ctrl+S")), QStringLiteral("File_Save"));
    EXPECT_EQ(owners.value(QStringLiteral("Space")), QStringLiteral("Transport_Play"));
    EXPECT_EQ(owners.value(QStringLiteral("F3")), QStringLiteral("View_Multitrack"));
    // Keys that tab entry on the page needs never become window shortcuts.
    for (const char* key : {"0", "1", "9", "X", "O", "Del", "Backspace", "Left", "Right", "Up", "Down", "+", "-",
                            "=", "*", "/", "Shift+Left", "Shift+Right", "Ctrl+Shift+Left", "Ctrl+Shift+Right", "Esc"})
        EXPECT_FALSE(owners.contains(QLatin1String(key))) << key;

    const QMenuBar* bar = shipped.h.window->menuBar();
    QStringList titles;
    for (QAction* entry : bar->actions())
        titles << entry->text();
    // Compares the whole list, so the order of the menus and their mnemonic letters are fixed as
    // well as their names.
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&Track", "&Bar", "&Note", "Effe&cts", "T&ools", "&Sound", "&View",
                                   "Help"}));
    // A lookup of an absent name gives null, so a toolbar that was not built fails under its name.
    for (const char* name : {"Toolbar_Standard", "Toolbar_View", "Toolbar_TrackSelector", "Toolbar_Bar",
                             "Toolbar_Markers", "Toolbar_Play", "Toolbar_Transposition", "Toolbar_BeatDuration",
                             "Toolbar_Dynamic", "Toolbar_Effects", "Toolbar_Note"})
        EXPECT_NE(shipped.h.state.toolbars.value(QLatin1String(name)), nullptr) << name;
    EXPECT_NE(shipped.h.state.zoomCombo, nullptr);
    EXPECT_NE(shipped.h.state.trackCombo, nullptr);
    EXPECT_NE(shipped.h.state.tupletToggle, nullptr);
    EXPECT_NE(shipped.h.state.tempoCoefficientToggle, nullptr);
    EXPECT_EQ(shipped.h.state.effectButtons.size(), 2u);
}

QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(45, 45, 48));
    palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
    palette.setColor(QPalette::Base, QColor(30, 30, 32));
    palette.setColor(QPalette::AlternateBase, QColor(45, 45, 48));
    palette.setColor(QPalette::Text, QColor(230, 230, 230));
    palette.setColor(QPalette::Button, QColor(55, 55, 58));
    palette.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    palette.setColor(QPalette::Mid, QColor(90, 90, 95));
    // The same blue as #386995 in the base style sheet: 38, 69 and 95 in hex are 56, 105 and 149.
    palette.setColor(QPalette::Highlight, QColor(56, 105, 149));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    // Setting a role without a group writes all groups, so the disabled greys must come after the
    // general colors or they would be overwritten.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
    return palette;
}

// Pictures of the window and of its busiest menus beside the test binary, for a person to look at.
void capture(const QString& name)
{
    // The window is built anew on each call, under the palette that is set at that moment.
    ShippedWindow shipped;
    QMainWindow* window = shipped.h.window.get();
    window->resize(1500, 560);
    window->show();
    // Lets pending layout and paint events run before the window is grabbed.
    QApplication::processEvents();
    const QString folder = QApplication::applicationDirPath() + QLatin1Char('/');
    EXPECT_TRUE(window->grab().save(folder + QStringLiteral("interface-%1.png").arg(name)));

    QList<QPixmap> menus;
    for (const char* id : {"Menu_File", "Menu_Note", "Menu_Effects", "Menu_View"}) {
        auto* menu = window->menuBar()->findChild<QMenu*>(QLatin1String(id));
        // The menus are never opened, so they are styled and sized by hand before the grab.
        menu->ensurePolished();
        menu->adjustSize();
        menus << menu->grab();
    }
    // The sheet is as wide as all menus plus a gap of 10 after each, and as high as the tallest.
    // Menus 200 and 300 wide give 520, with the second drawn at 210.
    int width = 0;
    int height = 0;
    for (const QPixmap& pixmap : menus) {
        width += pixmap.width() + 10;
        height = std::max(height, pixmap.height());
    }
    QPixmap sheet(width, height);
    // A new pixmap has undefined content, and the gaps and the space below shorter menus are not
    // painted over.
    sheet.fill(QApplication::palette().color(QPalette::Window));
    QPainter painter(&sheet);
    int x = 0;
    for (const QPixmap& pixmap : menus) {
        painter.drawPixmap(x, 0, pixmap);
        x += pixmap.width() + 10;
    }
    // Painting has to end before the pixmap it draws on is saved.
    painter.end();
    EXPECT_TRUE(sheet.save(folder + QStringLiteral("interface-menus-%1.png").arg(name)));
    window->hide();
}

TEST(ShippedInterface, PicturesInLightAndDarkWindows)
{
    tesk::testing::windowApplication();
    // The light picture uses the palette the application already has; this copy is restored at the
    // end so that later tests in the same process do not run dark.
    const QPalette saved = QApplication::palette();
    capture(QStringLiteral("light"));
    QApplication::setPalette(darkPalette());
    capture(QStringLiteral("dark"));
    QApplication::setPalette(saved);
}

}
