/*
 * Drives buildToolbars with toolbar descriptions written as JSON and checks the Qt toolbars,
 * buttons and menus that come out. A test creates an InterfaceHarness, sets the callbacks it wants
 * to observe on h.build, and then builds. Results are read back from h.state, through
 * h.action(id), or by object name with findChild. The callbacks append to local lists or counters,
 * so a test can compare what was reported, and in which order, once it has triggered an action.
 * Placement tests also show the window, because Qt assigns toolbar geometry when the layout runs.
 */
#include "window/interface/toolbar_builder.h"

#include <gtest/gtest.h>

#include <QActionGroup>
#include <QComboBox>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include "tests/window/interface_harness.h"

namespace {

using tesk::Json;
using tesk::testing::InterfaceHarness;
using tesk::testing::item;
using tesk::testing::separator;

// The name doubles as the label, so a test that cares about the label has to write its JSON by
// hand, as the track selector test does. The name is also the key under which the built bar is
// found in h.state.toolbars.
Json toolbar(const char* name, int row, Json children)
{
    return Json{{"name", name}, {"label", name}, {"row", row}, {"children", std::move(children)}};
}

// Handed to the harness by the tests whose items name icon files. The other tests use the default
// harness, where a button without an icon is acceptable or is the point of the test.
QString assetsFolder()
{
    return QApplication::applicationDirPath() + QStringLiteral("/assets/");
}

// The toolbar's entries as object names ("-" separators, "[name]" widgets).
QStringList entries(const QToolBar* bar)
{
    QStringList names;
    // The order of the checks matters: a separator and a QWidgetAction are both QActions, so the
    // plain object name is the last resort. A widget action must have a default widget, since its
    // name is read without a check.
    for (QAction* action : bar->actions()) {
        if (action->isSeparator())
            names << QStringLiteral("-");
        else if (auto* widgetAction = qobject_cast<QWidgetAction*>(action))
            names << QStringLiteral("[") + widgetAction->defaultWidget()->objectName() + QStringLiteral("]");
        else
            names << action->objectName();
    }
    return names;
}

// Top-area toolbars row by row, as the host lays them out once shown.
QList<QStringList> topRows(InterfaceHarness& h)
{
    // The window is wide enough for the one-button bars of these tests to share a row, so a break
    // comes from the row numbers and not from lack of room. Showing the window and processing
    // events makes Qt run the layout; before that the geometry read below would mean nothing.
    h.window->resize(1600, 400);
    h.window->show();
    QApplication::processEvents();
    // Keyed by the y position of the bar's top edge. QMap iterates in ascending key order, so the
    // result lists the rows from top to bottom.
    QMap<int, QStringList> rows;
    for (QToolBar* bar : h.host->findChildren<QToolBar*>()) {
        if (h.host->toolBarArea(bar) == Qt::TopToolBarArea)
            rows[bar->geometry().top()] << bar->objectName();
    }
    QList<QStringList> result;
    // The comma expression sorts the row in place and then yields it. Sorting makes the result
    // independent of the order in which findChildren returns the bars, so this helper says which
    // bars share a row but not which stands left of which.
    for (QStringList& row : rows)
        result << (row.sort(), row);
    h.window->hide();
    return result;
}

// A bar whose row differs from that of the bar before it starts a new line, even when its number
// was used earlier. Rows above 2 go to the bottom area.
TEST(ToolbarBuilder, RowsBreakTheTopAreaAndHighRowsGoToTheBottom)
{
    struct Case {
        const char* name;
        std::vector<int> rows;
        QList<QStringList> expected;
    };
    // In "1 2 1" the last bar does not rejoin T0, so three rows appear. In "1 3 1" T1 is in the
    // bottom area and so is missing from the expected rows, yet it still separates T0 from T2.
    const Case cases[] = {
        {"1 1", {1, 1}, {{"T0", "T1"}}},
        {"1 2 1", {1, 2, 1}, {{"T0"}, {"T1"}, {"T2"}}},
        {"1 3 1: back from the bottom is a new row", {1, 3, 1}, {{"T0"}, {"T2"}}},
    };
    for (const Case& c : cases) {
        InterfaceHarness h;
        Json bars = Json::array();
        // The temporary string behind c_str() lives until the end of this full expression, and by
        // then the Json value has made its own copy of the characters.
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            bars.push_back(toolbar(("T" + std::to_string(i)).c_str(), c.rows[i], Json::array({item("Edit_Undo")})));
        tesk::ui::buildToolbars(h.build, bars);
        EXPECT_EQ(topRows(h), c.expected) << c.name;
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            QToolBar* bar = h.state.toolbars.value(QStringLiteral("T%1").arg(i));
            // value() gives a null pointer for a name that was not registered, so the test has to
            // stop here before the bar is dereferenced.
            ASSERT_NE(bar, nullptr);
            EXPECT_EQ(h.host->toolBarArea(bar), c.rows[i] > 2 ? Qt::BottomToolBarArea : Qt::TopToolBarArea) << c.name;
            EXPECT_EQ(bar->iconSize(), QSize(20, 20));
            EXPECT_TRUE(bar->isMovable());
            EXPECT_TRUE(bar->isFloatable());
        }
    }
    // An empty list is valid input: the build must return normally, and the host is still there to
    // be identified by its name.
    InterfaceHarness h;
    tesk::ui::buildToolbars(h.build, Json::array());
    EXPECT_EQ(h.host->objectName(), QStringLiteral("MiddleControls"));
}

// Separators survive only between two visible entries. Here the leading and trailing ones go, and
// the pair after File_New closes up with the skipped ids behind it, which leaves File_New, one
// separator, File_Save.
TEST(ToolbarBuilder, SkipsSomeIdsAndTrimsSeparators)
{
    InterfaceHarness h;
    QList<QToolBar*> registered;
    // Collects each bar handed over for registration. Comparing with a list of exactly one bar
    // later also catches a bar that is registered twice.
    h.build.registerToolBar = [&](QToolBar* bar) { registered << bar; };
    tesk::ui::buildToolbars(h.build,
                            Json::array({toolbar("Toolbar_Standard", 1,
                                                 Json::array({separator(), item("File_New"), separator(), separator(),
                                                              item("Settings_Open"), item("View_Permute"),
                                                              item("Transport_MidiInput"), item("File_Save"),
                                                              separator()}))}));
    QToolBar* bar = h.state.toolbars.value(QStringLiteral("Toolbar_Standard"));
    EXPECT_EQ(entries(bar), (QStringList{"File_New", "-", "File_Save"}));
    EXPECT_EQ(registered, QList<QToolBar*>{bar});
    // A skipped id is left out completely: it has no toolbar entry, and no action is created for
    // it either.
    EXPECT_EQ(h.action("Settings_Open"), nullptr);
}

// Toolbar_TrackSelector is built without a "children" key, unlike the ordinary bars, which must
// have one. Its combo box reports the current track, while the zoom box belongs to Toolbar_View.
TEST(ToolbarBuilder, TrackSelectorAndZoomBox)
{
    InterfaceHarness h;
    QList<int> tracks;
    QStringList zooms;
    h.build.callbacks.selectTrack = [&](int index) { tracks << index; };
    h.build.callbacks.zoomChosen = [&](const QString& text) { zooms << text; };
    tesk::ui::buildToolbars(h.build, Json::array({
        Json{{"name", "Toolbar_TrackSelector"}, {"label", "Tracks"}, {"row", 1}},
        toolbar("Toolbar_View", 1, Json::array({item("View_PageMode"), item("View_DrumMachine"), item("View_Keyboard")})),
    }));
    QComboBox* track = h.state.trackCombo;
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->objectName(), QStringLiteral("CurrentTrackSelector"));
    EXPECT_EQ(track->minimumWidth(), 150);
    EXPECT_EQ(track->maximumWidth(), 280);
    EXPECT_EQ(track->toolTip(), QStringLiteral("Current track"));
    // Adding items to an empty combo box makes the first one current, which already reports index
    // 0. The explicit change to index 1 follows, so the callback hears 0 and then 1, although no
    // user took part.
    track->addItems({"1. Guitar", "2. Bass"});
    track->setCurrentIndex(1);
    EXPECT_EQ(tracks, (QList<int>{0, 1}));

    // Neither the zoom box nor the separator after it is in the JSON. The builder puts both behind
    // View_PageMode.
    EXPECT_EQ(entries(h.state.toolbars.value(QStringLiteral("Toolbar_View"))),
              (QStringList{"View_PageMode", "[ScoreZoom]", "-", "View_DrumMachine", "View_Keyboard"}));
    QComboBox* zoom = h.state.zoomCombo;
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->currentText(), QStringLiteral("100%"));
    EXPECT_EQ(zoom->toolTip(), QStringLiteral("Score zoom"));
    EXPECT_EQ(zoom->count(), 26);
    // The box already stood at 100%, but the list of reported zooms must hold 150% alone, so
    // setting the initial value while building may not reach the callback.
    zoom->setCurrentText(QStringLiteral("150%"));
    EXPECT_EQ(zooms, QStringList{"150%"});
}

TEST(ToolbarBuilder, OpenButtonCarriesTheRecentFilesMenu)
{
    InterfaceHarness h;
    int rebuilt = 0;
    h.build.callbacks.rebuildRecentMenu = [&](QMenu*) { ++rebuilt; };
    tesk::ui::buildToolbars(h.build, Json::array({toolbar("Toolbar_Standard", 1, Json::array({item("File_Open")}))}));
    QToolBar* bar = h.state.toolbars.value(QStringLiteral("Toolbar_Standard"));
    // widgetForAction returns the button the toolbar made for this action, and null when the
    // action is not on the bar. The button must be fetched through its own bar.
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(h.action("File_Open")));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->menu(), nullptr);
    EXPECT_EQ(button->menu()->objectName(), QStringLiteral("OpenRecentToolbarMenu"));
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
    // The signal is emitted by hand, so no popup opens and blocks the test. The counter has been
    // running since before the build, which is why two rebuilds are expected after a single emit.
    emit button->menu()->aboutToShow();
    EXPECT_EQ(rebuilt, 2);
}

// Text beside the icon comes from the "text" key, as for the tempo, or from the id itself, as for
// Note_SoundDuration, which carries no such key. The tempo button then shows the number 120 in
// place of its label.
TEST(ToolbarBuilder, TextButtonsAndTheTempoButton)
{
    InterfaceHarness h;
    tesk::ui::buildToolbars(h.build, Json::array({toolbar("Toolbar_Play", 1, Json::array({
        item("Tempo_StartingTempo", "Tempo", {{"text", true}}), item("Note_SoundDuration", "Duration"),
        item("Transport_Play", "Play"), item("Dynamic_mf", "mf"), item("Dynamic_ApplyToChord", "Chord")}))}));
    QToolBar* bar = h.state.toolbars.value(QStringLiteral("Toolbar_Play"));
    // Yields null for an action without a button on this bar, and the checks below dereference the
    // result directly, so only ids placed on the bar above may be passed.
    const auto button = [&](const char* id) { return qobject_cast<QToolButton*>(bar->widgetForAction(h.action(id))); };
    EXPECT_EQ(button("Tempo_StartingTempo")->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(button("Tempo_StartingTempo")->text(), QStringLiteral("120"));
    EXPECT_EQ(button("Note_SoundDuration")->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(button("Transport_Play")->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(button("Dynamic_mf")->iconSize(), QSize(24, 20));
    EXPECT_EQ(button("Dynamic_mf")->minimumWidth(), 29);
    // The id shares the "Dynamic_" prefix with Dynamic_mf, but the wide 24 by 20 icon must not be
    // given to it. A rule based on the prefix alone would break this.
    EXPECT_NE(button("Dynamic_ApplyToChord")->iconSize(), QSize(24, 20));
}

// The button gathers the children whose ids begin with Rhythm_Tuplet_ and reads the number from
// the end of the id. The separator and Rhythm_Dotted are dropped, and the ending "x", which is no
// number, comes out as 0.
TEST(ToolbarBuilder, TupletButtonOffersItsNumbers)
{
    InterfaceHarness h(assetsFolder());
    QList<int> chosen;
    int toggled = 0;
    h.build.callbacks.tupletChosen = [&](int n, const QIcon&) { chosen << n; };
    h.build.callbacks.tupletToggled = [&] { ++toggled; };
    tesk::ui::buildToolbars(h.build, Json::array({toolbar("Toolbar_BeatDuration", 3, Json::array({
        Json{{"id", "Rhythm_Tuplet_3"}, {"label", "Tuplet"}, {"icon", "icons/Rhythm_Tuplet_3.png"},
             {"children", Json::array({item("Rhythm_Tuplet_3", "3"), separator(), item("Rhythm_Dotted"),
                                       item("Rhythm_Tuplet_5", "5"), item("Rhythm_Tuplet_6", "6"),
                                       item("Rhythm_Tuplet_x", "x")})}}}))}));
    auto* button = h.host->findChild<QToolButton*>(QStringLiteral("TupletButton"));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(h.state.tupletToggle, nullptr);
    // As the button's default action, the toggle supplies its text and checked state and is
    // triggered by a click on its main part. The arrow beside it opens the choices.
    EXPECT_EQ(button->defaultAction(), h.state.tupletToggle);
    EXPECT_EQ(h.state.tupletToggle->objectName(), QStringLiteral("TupletToggle"));
    EXPECT_EQ(h.state.tupletToggle->text(), QStringLiteral("Tuplet"));
    EXPECT_TRUE(h.state.tupletToggle->isCheckable());
    EXPECT_EQ(button->popupMode(), QToolButton::MenuButtonPopup);
    QStringList texts;
    QStringList checked;
    for (QAction* entry : button->menu()->actions()) {
        texts << entry->text();
        if (entry->isChecked())
            checked << entry->objectName();
    }
    EXPECT_EQ(texts, (QStringList{"3", "5", "6", "0"}));
    // The button's own id, Rhythm_Tuplet_3, decides which choice is checked at the start.
    EXPECT_EQ(checked, QStringList{"TupletChoice_3"});
    EXPECT_NE(h.action("Rhythm_Tuplet_5"), nullptr) << "its command exists";
    EXPECT_EQ(h.action("Rhythm_Dotted"), nullptr) << "other children are ignored";
    // Index 2 in 3, 5, 6, 0 is the 6. Choosing a number and switching the toggle are reported
    // separately: one trigger of each must leave one entry in each record.
    button->menu()->actions()[2]->trigger();
    h.state.tupletToggle->trigger();
    EXPECT_EQ(chosen, QList<int>{6});
    EXPECT_EQ(toggled, 1);
}

TEST(ToolbarBuilder, TempoCoefficientButton)
{
    InterfaceHarness h;
    int toggled = 0;
    h.build.callbacks.tempoCoefficientToggled = [&] { ++toggled; };
    tesk::ui::buildToolbars(h.build, Json::array({toolbar("Toolbar_Play", 1, Json::array({
        Json{{"id", "Tempo_Coefficient"}, {"label", "Coefficient"},
             {"children", Json::array({item("Tempo_Coefficient050", "x 0.50"), item("Tempo_Coefficient100", "x 1.00"),
                                       item("Tempo_Coefficient075", "x 0.75")})}}}))}));
    auto* button = h.host->findChild<QToolButton*>(QStringLiteral("TempoCoefficientButton"));
    ASSERT_NE(button, nullptr);
    // Off at start: the button reads the written tempo, not the coefficient it would apply.
    EXPECT_EQ(button->text(), QStringLiteral("x 1.00"));
    EXPECT_TRUE(button->icon().isNull());
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(h.state.tempoCoefficientToggle->toolTip(), QStringLiteral("Apply the coefficient to the tempo"));
    // The menu holds the command actions themselves in the order of the JSON, not sorted by value.
    // This differs from the tuplet menu, whose entries are named TupletChoice_ and stand apart
    // from the commands.
    EXPECT_EQ(button->menu()->actions(), (QList<QAction*>{h.action("Tempo_Coefficient050"), h.action("Tempo_Coefficient100"),
                                                          h.action("Tempo_Coefficient075")}));
    // The toggle starts off, so the tempo is played as written.
    EXPECT_FALSE(h.state.tempoCoefficientToggle->isChecked());
    EXPECT_FALSE(h.action("Tempo_Coefficient050")->isChecked());
    EXPECT_TRUE(h.action("Tempo_Coefficient100")->isChecked());
    EXPECT_FALSE(h.action("Tempo_Coefficient075")->isChecked());
    // Picking 0.75 clears 1.00 through the exclusive group. It must not count as a toggle, so the
    // counter below reaches 1 from the toggle's own trigger.
    h.action("Tempo_Coefficient075")->trigger();
    EXPECT_FALSE(h.action("Tempo_Coefficient100")->isChecked()) << "exclusive";
    h.state.tempoCoefficientToggle->trigger();
    EXPECT_EQ(toggled, 1);
}

TEST(ToolbarBuilder, SlideChoicesCombineTremoloChoicesExclude)
{
    InterfaceHarness h;
    QStringList chosen;
    QList<int> toggled;
    // The button index is glued to the front of the id, so "1NoteEffect_TremoloPicking_1" means
    // button 1, the tremolo, chose that effect. Buttons are numbered in the order they are built.
    h.build.callbacks.effectChosen = [&](int button, const QString& id) { chosen << QString::number(button) + id; };
    h.build.callbacks.effectToggled = [&](int button) { toggled << button; };
    tesk::ui::buildToolbars(h.build, Json::array({toolbar("Toolbar_Effects", 3, Json::array({
        Json{{"id", "ToolbarMenu_Slide"}, {"label", "Slide"},
             {"children", Json::array({item("NoteEffect_SlideIntoBelow"), separator(), item("NoteEffect_SlideOutUp")})}},
        Json{{"id", "NoteEffect_TremoloPicking_3"}, {"label", "Tremolo"},
             {"children", Json::array({item("NoteEffect_TremoloPicking_1"), item("NoteEffect_TremoloPicking_3")})}}}))}));
    ASSERT_EQ(h.state.effectButtons.size(), 2u);
    // These are references into the harness state, not copies, so they show later changes. They
    // stay usable because no button is added after the build.
    const tesk::ui::EffectChoiceButton& slide = h.state.effectButtons[0];
    const tesk::ui::EffectChoiceButton& tremolo = h.state.effectButtons[1];
    // ToolbarMenu_Slide is not among its own children, so the first child becomes the current
    // choice. The tremolo button's id is one of its children, so that child is taken although it
    // comes second.
    EXPECT_EQ(slide.currentId, QStringLiteral("NoteEffect_SlideIntoBelow"));
    EXPECT_EQ(slide.choiceIds, (QStringList{"NoteEffect_SlideIntoBelow", "NoteEffect_SlideOutUp"}));
    EXPECT_EQ(slide.toggle->objectName(), QStringLiteral("SlideToggle"));
    EXPECT_EQ(tremolo.currentId, QStringLiteral("NoteEffect_TremoloPicking_3"));
    EXPECT_EQ(tremolo.menu->objectName(), QStringLiteral("TremoloPickingMenu"));
    EXPECT_NE(h.host->findChild<QToolButton*>(QStringLiteral("SlideButton")), nullptr);
    EXPECT_NE(h.host->findChild<QToolButton*>(QStringLiteral("TremoloPickingButton")), nullptr);

    // Menu entries are separate actions named EffectChoice_ plus the command id, with the plain id
    // kept as their data. Looking them up below the menu keeps them apart from the commands.
    QAction* into = slide.menu->findChild<QAction*>(QStringLiteral("EffectChoice_NoteEffect_SlideIntoBelow"));
    QAction* out = slide.menu->findChild<QAction*>(QStringLiteral("EffectChoice_NoteEffect_SlideOutUp"));
    ASSERT_NE(into, nullptr);
    ASSERT_NE(out, nullptr);
    EXPECT_TRUE(into->isChecked());
    EXPECT_EQ(out->data().toString(), QStringLiteral("NoteEffect_SlideOutUp"));
    out->trigger();
    EXPECT_TRUE(into->isChecked() && out->isChecked()) << "slides in and out combine";

    QAction* eighths = tremolo.menu->findChild<QAction*>(QStringLiteral("EffectChoice_NoteEffect_TremoloPicking_1"));
    QAction* thirtySeconds = tremolo.menu->findChild<QAction*>(QStringLiteral("EffectChoice_NoteEffect_TremoloPicking_3"));
    EXPECT_TRUE(thirtySeconds->isChecked());
    eighths->trigger();
    EXPECT_FALSE(thirtySeconds->isChecked()) << "one tremolo speed at a time";
    // The toggle reports its button index and no id, so the list of choices still holds just the
    // two picks made above.
    tremolo.toggle->trigger();
    EXPECT_EQ(chosen, (QStringList{"0NoteEffect_SlideOutUp", "1NoteEffect_TremoloPicking_1"}));
    EXPECT_EQ(toggled, QList<int>{1});
}

TEST(ToolbarBuilder, EffectButtonsShowTheChoiceTheCursorCarries)
{
    InterfaceHarness h;
    tesk::ui::buildToolbars(h.build, Json::array({toolbar("Toolbar_Effects", 3, Json::array({
        Json{{"id", "ToolbarMenu_Slide"}, {"label", "Slide"},
             {"children", Json::array({item("NoteEffect_SlideIntoBelow", "Slide in from below"),
                                       item("NoteEffect_SlideOutUp", "Slide out upwards")})}},
        Json{{"id", "NoteEffect_TremoloPicking_3"}, {"label", "Tremolo"},
             {"children", Json::array({item("NoteEffect_TremoloPicking_1"), item("NoteEffect_TremoloPicking_3")})}}}))}));
    ASSERT_EQ(h.state.effectButtons.size(), 2u);
    const tesk::ui::EffectChoiceButton& slide = h.state.effectButtons[0];
    const tesk::ui::EffectChoiceButton& tremolo = h.state.effectButtons[1];
    // The command actions stand in for what the cursor carries. They must be checkable first,
    // because isChecked() stays false for an action that is not.
    for (const char* id : {"NoteEffect_SlideIntoBelow", "NoteEffect_SlideOutUp", "NoteEffect_TremoloPicking_1",
                           "NoteEffect_TremoloPicking_3"})
        h.action(id)->setCheckable(true);
    QAction* slideOut = slide.menu->findChild<QAction*>(QStringLiteral("EffectChoice_NoteEffect_SlideOutUp"));
    QAction* slideIn = slide.menu->findChild<QAction*>(QStringLiteral("EffectChoice_NoteEffect_SlideIntoBelow"));
    QAction* eighths = tremolo.menu->findChild<QAction*>(QStringLiteral("EffectChoice_NoteEffect_TremoloPicking_1"));
    ASSERT_TRUE(slideOut && slideIn && eighths);

    // Without adopting, the buttons keep their command while their check marks follow the cursor.
    h.action("NoteEffect_SlideOutUp")->setChecked(true);
    h.action("NoteEffect_TremoloPicking_1")->setChecked(true);
    // With false, a toggle lights up as soon as one of its commands is checked, even if that is
    // not the current choice. So the slide button is on for SlideOutUp while its current id is
    // still SlideIntoBelow.
    tesk::ui::showEffectChoices(h.state, false);
    EXPECT_EQ(slide.currentId, QStringLiteral("NoteEffect_SlideIntoBelow"));
    EXPECT_TRUE(slide.toggle->isChecked());
    EXPECT_TRUE(slideOut->isChecked());
    EXPECT_FALSE(slideIn->isChecked()) << "slide entries show their own actions";
    EXPECT_EQ(tremolo.currentId, QStringLiteral("NoteEffect_TremoloPicking_3"));
    EXPECT_FALSE(eighths->isChecked()) << "a tremolo entry shows the current choice";
    EXPECT_EQ(tremolo.toggle->toolTip(), QStringLiteral("Tremolo Picking"));

    // Adopting takes the checked choice; the current one wins when it is checked too.
    tesk::ui::showEffectChoices(h.state, true);
    EXPECT_EQ(slide.currentId, QStringLiteral("NoteEffect_SlideOutUp"));
    EXPECT_EQ(slide.toggle->toolTip(), QStringLiteral("Slide out upwards"));
    EXPECT_EQ(tremolo.currentId, QStringLiteral("NoteEffect_TremoloPicking_1"));
    EXPECT_TRUE(eighths->isChecked());
    // Now both slides are checked. SlideIntoBelow comes first in the list, but the current
    // SlideOutUp is kept, so the button does not jump while its choice still applies.
    h.action("NoteEffect_SlideIntoBelow")->setChecked(true);
    tesk::ui::showEffectChoices(h.state, true);
    EXPECT_EQ(slide.currentId, QStringLiteral("NoteEffect_SlideOutUp"));

    h.action("NoteEffect_SlideIntoBelow")->setChecked(false);
    h.action("NoteEffect_SlideOutUp")->setChecked(false);
    tesk::ui::showEffectChoices(h.state, true);
    EXPECT_FALSE(slide.toggle->isChecked());
    EXPECT_EQ(slide.currentId, QStringLiteral("NoteEffect_SlideOutUp")) << "nothing checked: the command stays";
}

TEST(ToolbarBuilder, GenericDropDownsOpenTheirMenu)
{
    InterfaceHarness h;
    tesk::ui::buildToolbars(h.build, Json::array({toolbar("Toolbar_Bar", 2, Json::array({
        Json{{"id", "ToolbarMenu_MusicalDirections"}, {"label", "&Directions"},
             {"children", Json::array({item("BarNotation_Coda", "Coda"), separator(), item("BarNotation_Fine", "Fine")})}}}))}));
    auto* button = h.host->findChild<QToolButton*>(QStringLiteral("DirectionsButton"));
    ASSERT_NE(button, nullptr);
    // There is no default action to run here, so a press anywhere on the button opens the menu,
    // unlike the split buttons with a separate arrow.
    EXPECT_EQ(button->popupMode(), QToolButton::InstantPopup);
    EXPECT_TRUE(button->property("EditingPopup").toBool());
    EXPECT_EQ(button->toolTip(), QStringLiteral("Directions"));
    EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextBesideIcon) << "no icon: the text shows";
    // The separator counts as an action too: Coda, separator, Fine.
    EXPECT_EQ(button->menu()->actions().size(), 3);
    EXPECT_EQ(button->menu()->actions().first(), h.action("BarNotation_Coda"));
}

// The JSON lists Toolbar_Note before Toolbar_Effects, so the order checked here comes from
// orderToolbars. It is called after the build, since it needs the bars, and the toggles are
// connected once the bars and the View_Toolbar_ actions exist.
TEST(ToolbarBuilder, EffectsStandBeforeNoteAndTogglesFollowVisibility)
{
    InterfaceHarness h;
    tesk::ui::buildToolbars(h.build, Json::array({
        toolbar("Toolbar_Note", 3, Json::array({item("Note_8va")})),
        toolbar("Toolbar_Effects", 3, Json::array({item("NoteEffect_Bend")})),
        toolbar("Toolbar_Standard", 1, Json::array({item("View_Toolbar_Note"), item("View_Toolbar_Standard")})),
    }));
    tesk::ui::orderToolbars(h.build);
    tesk::ui::connectToolbarToggles(h.build);
    h.window->resize(1200, 400);
    h.window->show();
    QApplication::processEvents();
    QToolBar* note = h.state.toolbars.value(QStringLiteral("Toolbar_Note"));
    QToolBar* effects = h.state.toolbars.value(QStringLiteral("Toolbar_Effects"));
    EXPECT_LT(effects->geometry().left(), note->geometry().left());
    EXPECT_TRUE(h.action("View_Toolbar_Note")->isChecked());
    // The bar is hidden directly, not through its command, which shows that the check mark follows
    // the bar's visibility whoever changes it.
    note->hide();
    EXPECT_FALSE(h.action("View_Toolbar_Note")->isChecked());
    note->show();
    EXPECT_TRUE(h.action("View_Toolbar_Note")->isChecked());
    h.window->hide();
}

TEST(ToolbarBuilder, IconButtonsGetSquaresWiderWithAMenuArrow)
{
    InterfaceHarness h(assetsFolder());
    tesk::ui::buildToolbars(h.build, Json::array({toolbar("Toolbar_Standard", 1, Json::array({
        item("File_Open", "Open", {{"icon", "icons/File_Open.png"}}),
        item("File_Save", "Save", {{"icon", "icons/File_Save.png"}}),
        item("File_New", "New"),
        item("Tempo_StartingTempo", "Tempo", {{"icon", "icons/Tempo_StartingTempo.png"}, {"text", true}})}))}));
    QToolBar* bar = h.state.toolbars.value(QStringLiteral("Toolbar_Standard"));
    auto* open = qobject_cast<QToolButton*>(bar->widgetForAction(h.action("File_Open")));
    auto* save = qobject_cast<QToolButton*>(bar->widgetForAction(h.action("File_Save")));
    auto* tempo = qobject_cast<QToolButton*>(bar->widgetForAction(h.action("Tempo_StartingTempo")));
    // Plants a padding of the kind given to buttons with a menu arrow, so the check below can tell
    // a cleared style sheet from one that was never set.
    save->setStyleSheet(QStringLiteral("QToolButton { padding-right: 9px; }"));
    tesk::ui::fitToolbarIconButtons(h.state.toolbars);
    // The arrow's share is added to the 26 pixel square: 26 + 14 = 40, and the same 14 appear as
    // right padding so that the icon stays centred in the square part.
    EXPECT_EQ(open->minimumSize(), QSize(40, 26));
    EXPECT_EQ(open->maximumSize(), QSize(40, 26));
    EXPECT_EQ(open->styleSheet(), QStringLiteral("QToolButton { padding-right: 14px; }"));
    EXPECT_EQ(save->minimumSize(), QSize(26, 26));
    EXPECT_EQ(save->styleSheet(), QString()) << "an earlier padding is cleared";
    EXPECT_NE(tempo->maximumSize(), QSize(26, 26)) << "buttons with text are left alone";
}

// Each case must end in an exception and not in a default value. A fractional row such as 1.5 may
// not be cut down to 1, and the track selector, which needs no children, still needs its label.
TEST(ToolbarBuilder, MissingOrMistypedKeysAreErrors)
{
    const Json cases[] = {
        Json::array({{{"label", "L"}, {"row", 1}, {"children", Json::array()}}}),
        Json::array({{{"name", "T"}, {"row", 1}, {"children", Json::array()}}}),
        Json::array({{{"name", "T"}, {"label", "L"}, {"children", Json::array()}}}),
        Json::array({{{"name", "T"}, {"label", "L"}, {"row", 1}}}),
        Json::array({{{"name", "T"}, {"label", "L"}, {"row", "1"}, {"children", Json::array()}}}),
        Json::array({{{"name", "T"}, {"label", "L"}, {"row", 1.5}, {"children", Json::array()}}}),
        Json::array({{{"name", "T"}, {"label", "L"}, {"row", 1}, {"children", Json::array({{{"id", "A"}, {"text", 1}}})}}}),
        Json::array({{{"name", "Toolbar_TrackSelector"}, {"row", 1}}}),
    };
    for (const Json& toolbars : cases) {
        // A fresh harness for each case, because a build that throws can stop halfway and would
        // leave its bars to the next one.
        InterfaceHarness h;
        EXPECT_THROW(tesk::ui::buildToolbars(h.build, toolbars), Json::exception) << toolbars.dump();
    }
}

}
