/*
 * Builds menu bars from small JSON descriptions and compares the resulting Qt menus with the
 * expected entries. A harness supplies the window, the build context and a log of dispatched
 * commands. buildMenuBar turns records into menus and shared actions; addOpenRecentMenu and
 * addEditNavigation run after it, because they place their entries relative to what it made. Menus
 * are compared as lists of object names, so order, separators and nesting show in one comparison.
 * Most tests cover records that are treated specially by id.
 */
#include "window/interface/menu_builder.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>

#include "tests/window/interface_harness.h"

namespace {

using tesk::Json;
using tesk::testing::InterfaceHarness;
using tesk::testing::item;
using tesk::testing::separator;

Json menu(const char* id, const char* label, Json children)
{
    return Json{{"id", id}, {"label", label}, {"children", std::move(children)}};
}

QMenu* findMenu(const InterfaceHarness& h, const char* name)
{
    // The search is recursive, so a submenu is found by name just like a menu on the bar.
    return h.window->menuBar()->findChild<QMenu*>(QLatin1String(name));
}

// The entries of a menu as object names, "-" for separators and ">" + name for submenus.
QStringList entries(const QMenu* menu)
{
    QStringList names;
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            names << QStringLiteral("-");
        else if (action->menu() != nullptr)
            names << QStringLiteral(">") + action->menu()->objectName();
        else
            names << action->objectName();
    }
    return names;
}

TEST(MenuBuilder, SeparatorsNeverLeadTrailOrRepeat)
{
    InterfaceHarness h;
    // The leading separator goes, the pair after Tools_Scales becomes one, and those at the end of
    // both menus go. The one before the submenu stays, because an entry follows it.
    tesk::ui::buildMenuBar(h.build, h.window->menuBar(),
                           Json::array({menu("Menu_Tools", "&Tools",
                                             Json::array({separator(), item("Tools_Scales"), separator(), separator(),
                                                          item("Tools_Transpose"), separator(),
                                                          menu("Menu_Sub", "Sub", Json::array({item("Tools_ModalShift"),
                                                                                               separator()})),
                                                          separator(), separator()}))}));
    QMenu* tools = findMenu(h, "Menu_Tools");
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->title(), QStringLiteral("&Tools"));
    EXPECT_EQ(entries(tools), (QStringList{"Tools_Scales", "-", "Tools_Transpose", "-", ">Menu_Sub"}));
    EXPECT_EQ(entries(findMenu(h, "Menu_Sub")), QStringList{"Tools_ModalShift"});
}

TEST(MenuBuilder, SharedIdsEmptyMenusAndSpecialRecords)
{
    InterfaceHarness h;
    // The order of records matters: the settings record precedes the file menu, so its action is
    // made but finds no menu to join. File_Open occurs twice to show which record decides its
    // label.
    const Json menus = Json::array({
        {{"id", "Menu_Settings"}},
        menu("Menu_File", "&File", Json::array({item("File_Open", "&Open", {{"shortcut", 16463}})})),
        menu("Menu_Edit", "&Edit", Json::array({item("File_Open", "Again", {{"shortcut", 16467}})})),
        menu("View_Multitrack", "&Multitrack", Json::array()),
        Json{{"id", "View_HideTab"}, {"label", "Hide Tab"}, {"children", nullptr}},
        Json{{"id", "Help_About"}, {"label", "&About"}},
    });
    tesk::ui::buildMenuBar(h.build, h.window->menuBar(), menus);

    EXPECT_EQ(entries(findMenu(h, "Menu_File")), QStringList{"File_Open"}) << "Settings came before File: in no menu";
    ASSERT_NE(h.action("Settings_Open"), nullptr);
    EXPECT_EQ(h.action("Settings_Open")->shortcut(), QKeySequence(QKeySequence::Preferences));
    // The platform's standard shortcut is set on the action, yet the stored default stays empty.
    EXPECT_EQ(h.action("Settings_Open")->property("DefaultShortcut").toString(), QString());
    // The second record adds the existing action to its menu and leaves its label alone: the text
    // stays "&Open", not "Again".
    EXPECT_EQ(findMenu(h, "Menu_Edit")->actions().first(), h.action("File_Open")) << "one shared action";
    EXPECT_EQ(h.action("File_Open")->text(), QStringLiteral("&Open"));
    const QList<QAction*> bar = h.window->menuBar()->actions();
    // An empty list and a null for the children both give a plain action on the bar. Help_About
    // has no children key at all and goes into a Help menu made for it.
    EXPECT_TRUE(bar.contains(h.action("View_Multitrack"))) << "an empty menu is a single action";
    EXPECT_TRUE(bar.contains(h.action("View_HideTab")));
    QMenu* help = findMenu(h, "Menu_Help");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->title(), QStringLiteral("Help"));
    EXPECT_EQ(entries(help), QStringList{"Help_About"});
}

TEST(MenuBuilder, SettingsAfterTheFileMenuJoinsIt)
{
    InterfaceHarness h;
    // With the file menu already built, the bare settings record adds its action to the end of
    // that menu.
    tesk::ui::buildMenuBar(h.build, h.window->menuBar(),
                           Json::array({menu("Menu_File", "&File", Json::array({item("File_Open")})),
                                        {{"id", "Menu_Settings"}}}));
    EXPECT_EQ(entries(findMenu(h, "Menu_File")), (QStringList{"File_Open", "Settings_Open"}));
}

TEST(MenuBuilder, ItemsWithBehaviourOfTheirOwn)
{
    InterfaceHarness h;
    const Json children = Json::array({
        {{"id", "Settings_Appearance"}, {"label", "Appearance"},
         {"children", Json::array({item("Settings_AppearanceLight"), item("Settings_AppearanceDark")})}},
        item("View_ShowDynamics"), item("View_Permute"), item("Transport_MidiInput"),
        {{"id", "Menu_Toolbars"}, {"label", "Toolbars"}, {"children", Json::array({item("View_Toolbar_Bar")})}},
        item("Transport_Stop", "&Stop"),
        item("Note_SoundDuration", "Sound Duration..."),
        item("Tempo_StartingTempo", "Starting Tempo..."),
    });
    tesk::ui::buildMenuBar(h.build, h.window->menuBar(), Json::array({menu("Menu_View", "&View", children)}));
    QMenu* view = findMenu(h, "Menu_View");
    EXPECT_EQ(entries(view), (QStringList{"View_ResetToolbars", "Note_SoundDuration_Menu", "Tempo_StartingTempo_Menu"}));
    EXPECT_NE(h.action("Settings_AppearanceDark"), nullptr) << "made although not shown";
    EXPECT_EQ(h.action("View_ShowDynamics"), nullptr);
    EXPECT_EQ(h.action("View_Toolbar_Bar"), nullptr);
    EXPECT_EQ(h.action("View_ResetToolbars")->text(), QStringLiteral("Reset Toolbars"));
    ASSERT_NE(h.action("Transport_Stop"), nullptr);
    // The stop action is in no menu, so it is added to the window itself, which lets its shortcut
    // work there.
    EXPECT_TRUE(h.window->actions().contains(h.action("Transport_Stop")));

    QAction* duration = view->findChild<QAction*>(QStringLiteral("Note_SoundDuration_Menu"));
    ASSERT_NE(duration, nullptr);
    EXPECT_EQ(duration->text(), QStringLiteral("Note Duration: Sound Duration..."));
    // The menu entry mirrors the original action: a new text of "80%" appears as "Note Duration:
    // 80%", and disabling one disables the other.
    h.action("Note_SoundDuration")->setText(QStringLiteral("80%"));
    h.action("Note_SoundDuration")->setEnabled(false);
    EXPECT_EQ(duration->text(), QStringLiteral("Note Duration: 80%"));
    EXPECT_FALSE(duration->isEnabled());
    // Triggering a disabled action does nothing, so it must be enabled again before the dispatch
    // can be tested.
    h.action("Note_SoundDuration")->setEnabled(true);
    duration->trigger();

    ASSERT_NE(h.state.tempoMenuAction, nullptr);
    EXPECT_EQ(h.state.tempoMenuAction->text(), QStringLiteral("Tempo"));
    h.state.tempoMenuAction->trigger();
    EXPECT_EQ(h.dispatched, (QStringList{"Note_SoundDuration|Sound Duration...", "Tempo_StartingTempo|Starting Tempo..."}));
}

TEST(MenuBuilder, OpenRecentFollowsTheOpenEntry)
{
    struct Case {
        const char* name;
        Json file;
        QStringList expected;
    };
    // The two rows cover both ways of inserting after File_Open: before a following entry, and at
    // the end when there is none.
    const Case cases[] = {
        {"middle", Json::array({item("File_New"), item("File_Open"), item("File_Save")}),
         {"File_New", "File_Open", ">OpenRecentFileMenu", "File_Save"}},
        {"last", Json::array({item("File_New"), item("File_Open")}), {"File_New", "File_Open", ">OpenRecentFileMenu"}},
    };
    for (const Case& c : cases) {
        // A fresh harness for each row keeps actions and menus of the previous row out of the
        // lookup by name.
        InterfaceHarness h;
        int rebuilt = 0;
        h.build.callbacks.rebuildRecentMenu = [&](QMenu* menu) {
            ++rebuilt;
            EXPECT_EQ(menu->objectName(), QStringLiteral("OpenRecentFileMenu"));
        };
        tesk::ui::buildMenuBar(h.build, h.window->menuBar(), Json::array({menu("Menu_File", "&File", c.file)}));
        tesk::ui::addOpenRecentMenu(h.build, h.window->menuBar());
        EXPECT_EQ(entries(findMenu(h, "Menu_File")), c.expected) << c.name;
        // The list is filled once when the menu is added and again each time it is about to open,
        // which the emitted signal imitates.
        EXPECT_EQ(rebuilt, 1) << c.name;
        QMenu* recent = findMenu(h, "OpenRecentFileMenu");
        emit recent->aboutToShow();
        EXPECT_EQ(rebuilt, 2) << c.name;
        EXPECT_EQ(recent->title(), QStringLiteral("Open Recent"));
        h.action("File_Open")->setEnabled(false);
        // The submenu follows File_Open: disabling that action must disable the entry that opens
        // the recent files.
        EXPECT_FALSE(recent->menuAction()->isEnabled()) << c.name;
    }

    InterfaceHarness without;
    tesk::ui::buildMenuBar(without.build, without.window->menuBar(),
                           Json::array({menu("Menu_File", "&File", Json::array({item("File_New")}))}));
    // Without File_Open there is no place to insert after, so no submenu is made.
    tesk::ui::addOpenRecentMenu(without.build, without.window->menuBar());
    EXPECT_EQ(findMenu(without, "OpenRecentFileMenu"), nullptr);
}

TEST(MenuBuilder, EditNavigationAddsWhatIsMissing)
{
    InterfaceHarness h;
    // Navigate_BarStart is already in the menu with its own label and shortcut. Only the other
    // seven commands are added, after one separator, and the existing one keeps its place, text
    // and key.
    tesk::ui::buildMenuBar(h.build, h.window->menuBar(),
                           Json::array({menu("Menu_Edit", "&Edit",
                                             Json::array({item("Edit_Undo"), item("Navigate_BarStart", "Own", {{"shortcut", 113}})}))}));
    tesk::ui::addEditNavigation(h.build, h.window->menuBar());
    const QStringList names = entries(findMenu(h, "Menu_Edit"));
    EXPECT_EQ(names, (QStringList{"Edit_Undo", "Navigate_BarStart", "-", "Navigate_BarEnd", "Navigate_FileStart",
                                  "Navigate_FileEnd", "Navigate_SelectBarStart", "Navigate_SelectBarEnd",
                                  "Navigate_SelectFileStart", "Navigate_SelectFileEnd"}));
    EXPECT_EQ(h.action("Navigate_BarStart")->text(), QStringLiteral("Own"));
    EXPECT_EQ(h.action("Navigate_BarStart")->shortcut().toString(QKeySequence::PortableText), QStringLiteral("F2"));
    EXPECT_EQ(h.action("Navigate_SelectFileEnd")->text(), QStringLiteral("Select to End of File"));
    EXPECT_EQ(h.action("Navigate_SelectFileEnd")->property("DefaultShortcut").toString(),
              QStringLiteral("Ctrl+Shift+End"));

    InterfaceHarness noEdit;
    tesk::ui::addEditNavigation(noEdit.build, noEdit.window->menuBar());
    // With no Edit menu to hold them, all eight commands must still be made, so they can be found
    // by id.
    EXPECT_EQ(noEdit.state.actions.size(), 8) << "the commands exist without an Edit menu";
}

TEST(MenuBuilder, MissingOrMistypedKeysAreErrors)
{
    // The cases cover keys that are absent, such as an id or label, values of the wrong type, such
    // as text for children or "yes" for separator, and entries that are not objects at all.
    const Json cases[] = {
        Json::array({{{"label", "No id"}, {"children", Json::array()}}}),
        Json::array({{{"id", "Menu_X"}, {"children", Json::array()}}}),
        Json::array({{{"id", "Menu_X"}, {"label", "No children"}}}),
        Json::array({{{"id", "Menu_X"}, {"label", "X"}, {"children", "File_Open"}}}),
        Json::array({"Menu_File"}),
        Json::array({menu("Menu_X", "X", Json::array({{{"id", "A"}, {"separator", "yes"}}}))}),
        Json::array({menu("Menu_X", "X", Json::array({{{"id", "A"}, {"children", nullptr}}}))}),
        Json::array({menu("Menu_X", "X", Json::array({42}))}),
    };
    for (const Json& menus : cases) {
        // Each description gets a new harness, so what a failed build left behind cannot affect
        // the next one.
        InterfaceHarness h;
        EXPECT_THROW(tesk::ui::buildMenuBar(h.build, h.window->menuBar(), menus), Json::exception) << menus.dump();
    }
}

}
