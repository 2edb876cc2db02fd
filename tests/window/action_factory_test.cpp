/*
 * Checks how command() turns a JSON command record into a QAction and how a numeric code becomes a
 * key sequence. An InterfaceHarness supplies the window, the build context handed to command(),
 * and the state that keeps finished actions by id, so a later call with the same id meets the
 * earlier action. Triggered actions report back as id and label pairs in the harness. Window flags
 * and action groups are put into the state before the actions that depend on them are made.
 */
#include "window/commands/action_factory.h"

#include <gtest/gtest.h>

#include <QActionGroup>

#include "tests/window/interface_harness.h"

namespace {

using tesk::Json;
using tesk::testing::InterfaceHarness;
using tesk::testing::item;
using tesk::ui::command;

// A code is a key number plus modifier bits: 8192 is Shift, 16384 Ctrl and 32768 Alt. So 16467 is
// 16384 + 83, the character code of S, and gives Ctrl+S; 8305 is 8192 + 113, one past F1 at 112,
// and gives Shift+F2.
TEST(ShortcutCode, TranslatesKeyAndModifierBits)
{
    struct Case {
        int code;
        const char* portable;
    };
    const Case cases[] = {
        {16467, "Ctrl+S"},
        {8305, "Shift+F2"},
        {46, "Del"},
        {0, ""},
        {16384, ""},  // modifiers without a key: no shortcut
        {32768 + 8192 + 16384 + 9, "Ctrl+Alt+Shift+Tab"},
        {13, "Return"},
        {27, "Esc"},
        {35, "End"},
        {36, "Home"},
        {37, "Left"},
        {38, "Up"},
        {39, "Right"},
        {40, "Down"},
        {45, "Ins"},
        {112, "F1"},
        {123, "F12"},
        {48 + 7, "7"},
        {32, "Space"},
        {4096 + 65, "A"},  // unused bits are ignored
    };
    for (const Case& c : cases)
        EXPECT_EQ(tesk::ui::shortcutFromCode(c.code).toString(QKeySequence::PortableText),
                  QString::fromLatin1(c.portable))
            << c.code;
}

// The second record differs in label, shortcut and icon, yet the id alone decides which action
// comes back, and the first record wins.
TEST(ActionFactory, OneActionPerIdFromTheFirstRecord)
{
    InterfaceHarness h;
    QAction* first = command(h.build, item("File_Open", "&Open", {{"shortcut", 16463}}));
    QAction* again = command(h.build, item("File_Open", "Other", {{"shortcut", 16467}, {"icon", "icons/File_Open.png"}}));
    EXPECT_EQ(first, again);
    EXPECT_EQ(first->text(), QStringLiteral("&Open"));
    EXPECT_EQ(first->objectName(), QStringLiteral("File_Open"));
    EXPECT_EQ(first->toolTip(), QStringLiteral("Open"));
    EXPECT_EQ(first->shortcut().toString(QKeySequence::PortableText), QStringLiteral("Ctrl+O"));
    // The default is kept as text in a dynamic property, apart from the live shortcut, so it
    // outlasts a later change of key.
    EXPECT_EQ(first->property("DefaultShortcut").toString(), QStringLiteral("Ctrl+O"));
    EXPECT_EQ(first->shortcutContext(), Qt::WindowShortcut);
    // Qt activates a window shortcut through a widget that holds the action, so without this
    // membership the key would not work from the window itself.
    EXPECT_TRUE(h.window->actions().contains(first));
    EXPECT_EQ(h.state.actions.size(), 1);

    // A missing id reads as the empty string, so the empty object finds the action made for label
    // A instead of creating its own.
    QAction* noId = command(h.build, Json{{"label", "A"}});
    EXPECT_EQ(command(h.build, Json::object()), noId) << "records without id share the empty id";
}

// Each record carries the label &Record. The first six ids replace both text and tool tip, the
// next three replace just the tool tip, and Edit_Copy has no override, so its tip is the label
// without the mnemonic ampersand.
TEST(ActionFactory, LabelsToolTipsAndRolesTheProgramFixes)
{
    struct Case {
        const char* id;
        const char* text;
        const char* toolTip;
    };
    const Case cases[] = {
        {"Tools_LetRingSetup", "Let Ring Setup", "Let Ring Setup"},
        {"Help_About", "About", "About"},
        {"Settings_Open", "Settings", "Settings"},
        {"BeatEffect_Downstroke", "Downstroke (Low to High)", "Downstroke (Low to High)"},
        {"WahWah_Off", "Display Wah Off", "Display Wah Off"},
        {"Beat_Link", "Tie Beat", "Tie Beat"},
        {"NoteEffect_Bend", "&Record", "Bend"},
        {"NoteEffect_GraceNote", "&Record", "Grace Note"},
        {"Note_SoundDuration", "&Record", "Note Sound Duration"},
        {"Edit_Copy", "&Record", "Record"},
    };
    InterfaceHarness h;
    for (const Case& c : cases) {
        QAction* action = command(h.build, item(c.id, "&Record"));
        EXPECT_EQ(action->text(), QString::fromLatin1(c.text)) << c.id;
        EXPECT_EQ(action->toolTip(), QString::fromLatin1(c.toolTip)) << c.id;
    }
    // The loop already made these two actions, whereas File_Exit is created here. On macOS Qt uses
    // the role to move such entries into the application menu.
    EXPECT_EQ(h.action("Help_About")->menuRole(), QAction::AboutRole);
    EXPECT_EQ(h.action("Settings_Open")->menuRole(), QAction::PreferencesRole);
    EXPECT_EQ(command(h.build, item("File_Exit", "E&xit"))->menuRole(), QAction::QuitRole);
}

TEST(ActionFactory, CheckableStatesByIdAndWindowState)
{
    struct Case {
        const char* id;
        bool checkable;
        bool checked;
    };
    const Case cases[] = {
        {"Voice_Edit_1", true, true},
        {"Voice_GrayInactive", true, true},
        {"Voice_Edit_2", true, false},
        {"View_HideTab", true, false},
        {"View_Multitrack", true, true},
        {"Transport_Metronome", true, false},
        {"Transport_CountDown", true, true},
        {"Transport_Loop", true, false},
        {"Note_15mb", true, false},
        {"Tempo_Coefficient150", true, false},
        {"WahWah_On", true, false},
        {"Fingering_Left3", true, false},
        {"Dynamic_ApplyToChord", true, false},
        {"NoteEffect_TremoloPicking_2", true, false},
        {"NoteEffect_SlideOutUp", true, false},
        {"NoteEffect_GhostNote", true, false},
        {"BarNotation_DaCoda", true, false},
        {"BarNotation_RepeatClose", true, false},
        {"View_Toolbar_Note", true, false},
        {"View_DrumMachine", true, false},
        {"Rhythm_Quarter", true, false},
        {"Rhythm_Tuplet_3", true, false},
        {"Rhythm_Tuplet_5", false, false},
        {"BarNotation_TimeSignature", false, false},
        {"File_Open", false, false},
        {"Edit_Undo", false, false},
    };
    InterfaceHarness h;
    // Both flags must be set before the loop, since check marks are read right after creation with
    // no refresh in between. They account for the marks on View_Multitrack and
    // Transport_CountDown.
    h.state.multitrack = true;
    h.state.countInOn = true;
    for (const Case& c : cases) {
        QAction* action = command(h.build, item(c.id));
        EXPECT_EQ(action->isCheckable(), c.checkable) << c.id;
        EXPECT_EQ(action->isChecked(), c.checked) << c.id;
    }
}

TEST(ActionFactory, AppearanceAndViewModesAreExclusiveGroups)
{
    InterfaceHarness h;
    // The groups must exist before the actions that join them on creation; the window, as parent,
    // deletes them.
    h.state.appearanceGroup = new QActionGroup(h.window.get());
    h.state.viewModeGroup = new QActionGroup(h.window.get());
    QAction* system = command(h.build, item("Settings_AppearanceSystem"));
    QAction* light = command(h.build, item("Settings_AppearanceLight"));
    QAction* dark = command(h.build, item("Settings_AppearanceDark"));
    EXPECT_TRUE(light->isChecked());
    EXPECT_FALSE(system->isChecked());
    EXPECT_EQ(light->actionGroup(), h.state.appearanceGroup);
    dark->trigger();
    EXPECT_TRUE(dark->isChecked());
    EXPECT_FALSE(light->isChecked());

    QAction* page = command(h.build, item("View_PageMode"));
    QAction* roll = command(h.build, item("View_PianoRoll"));
    EXPECT_EQ(page->actionGroup(), h.state.viewModeGroup);
    // Page mode starts unchecked, so it is triggered first; otherwise its unchecked state at the
    // end would prove nothing about the group.
    EXPECT_FALSE(page->isChecked());
    page->trigger();
    roll->trigger();
    EXPECT_FALSE(page->isChecked());
    EXPECT_TRUE(roll->isChecked());
}

// The records ask for Ctrl+A (16384 + 65) and Ctrl+M (16384 + 77), but the built-in keys of these
// ids win. The default property has to follow the replacement, or it would name a key the action
// does not have.
TEST(ActionFactory, BuiltInShortcutsReplaceTheRecordsAndBecomeDefaults)
{
    InterfaceHarness h;
    QAction* saveAs = command(h.build, item("File_SaveAs", "Save &As", {{"shortcut", 16384 + 65}}));
    QAction* multitrack = command(h.build, item("View_Multitrack", "Multitrack", {{"shortcut", 16384 + 77}}));
    EXPECT_EQ(saveAs->shortcut().toString(QKeySequence::PortableText), QStringLiteral("Ctrl+Shift+S"));
    EXPECT_EQ(saveAs->property("DefaultShortcut").toString(), QStringLiteral("Ctrl+Shift+S"));
    EXPECT_EQ(multitrack->shortcut().toString(QKeySequence::PortableText), QStringLiteral("F3"));
    EXPECT_EQ(multitrack->property("DefaultShortcut").toString(), QStringLiteral("F3"));
    EXPECT_EQ(command(h.build, item("Edit_Undo"))->property("DefaultShortcut").toString(), QString());
}

TEST(ActionFactory, TransportAndExportMembers)
{
    InterfaceHarness h;
    QAction* play = command(h.build, item("Transport_Play", "&Play"));
    QAction* stop = command(h.build, item("Transport_Stop", "&Stop"));
    QAction* midi = command(h.build, item("File_Export_MIDI", "&MIDI"));
    EXPECT_EQ(h.state.playAction, play);
    EXPECT_EQ(h.state.stopAction, stop);
    EXPECT_EQ(h.state.exportMidiAction, midi);
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_TRUE(play->isEnabled());
}

TEST(ActionFactory, TriggerSendsIdAndRecordLabelToTheDispatcher)
{
    InterfaceHarness h;
    // The dispatcher gets the record's label, ampersand included, not the text on the action:
    // Help_About shows About but sends &About Tesk.
    command(h.build, item("Help_About", "&About Tesk"))->trigger();
    command(h.build, item("Edit_Copy", "&Copy"))->trigger();
    EXPECT_EQ(h.dispatched, (QStringList{"Help_About|&About Tesk", "Edit_Copy|&Copy"}));
}

TEST(ActionFactory, IconsFromTheAssetsFolderAndDrawnPickStrokes)
{
    InterfaceHarness h(QApplication::applicationDirPath() + QStringLiteral("/assets/"));
    EXPECT_FALSE(command(h.build, item("File_Open", "", {{"icon", "icons/File_Open.png"}}))->icon().isNull());
    EXPECT_TRUE(command(h.build, item("File_Save", "", {{"icon", "icons/NoSuchIcon.png"}}))->icon().isNull());
    EXPECT_TRUE(command(h.build, item("File_New"))->icon().isNull());
    // These records name no icon, yet the action gets a drawn one. The pixmap can exceed 20 by 20
    // on a high-density screen, so the loops use the image's own size.
    for (const char* id : {"BeatEffect_PickStroke_Up", "BeatEffect_PickStroke_Down"}) {
        const QImage image = command(h.build, item(id))->icon().pixmap(QSize(20, 20)).toImage();
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += image.pixelColor(x, y).alpha() > 128 ? 1 : 0;
        EXPECT_GT(inked, 8) << id << " draws its glyph";
    }
}

// A key may be missing, but one that is present must have the right type: a null label throws
// instead of counting as absent.
TEST(ActionFactory, WrongTypesInARecordAreErrors)
{
    InterfaceHarness h;
    EXPECT_THROW(command(h.build, Json{{"id", 5}}), Json::type_error);
    EXPECT_THROW(command(h.build, Json{{"id", "A"}, {"label", nullptr}}), Json::type_error);
    EXPECT_THROW(command(h.build, Json{{"id", "B"}, {"shortcut", "Ctrl+S"}}), Json::type_error);
    EXPECT_THROW(command(h.build, Json{{"id", "C"}, {"icon", true}}), Json::type_error);
    EXPECT_THROW(command(h.build, Json::array({"File_Open"})), Json::type_error);
    // The throw comes before registration, so a bad record leaves no half-made action for a later
    // call with the same id to return.
    EXPECT_TRUE(h.state.actions.isEmpty());
}

}
