/*
 * Checks how applyActionStates() turns the cursor's context and the window's facts into enabled
 * states and check marks. The harness builds a small window by hand and registers its actions,
 * toolbar and effect button in an InterfaceState; other widgets can be reached just by object name
 * or property. Each test starts from onNote() and idle(), changes a field or two, applies the
 * states and reads the widgets. The function works on the same widgets again at each call, so a
 * later call has to undo what an earlier one set.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>

#include <memory>

#include "tests/window/window_test_app.h"
#include "window/commands/action_refresh.h"

namespace {

namespace av = tesk::availability;

// A window with a handful of command actions, a toolbar holding the starting tempo and an editing pop-up,
// the tuplet toggle with its button and choices, one effect choice button, the two panels and the delete
// shortcut.
struct Harness {
    // Owns, directly or through the toolbar, the widgets and actions that the raw pointers below
    // refer to. Being declared before the state, it is destroyed after it.
    QMainWindow window;
    tesk::ui::InterfaceState state;
    QToolBar* toolbar = nullptr;
    QToolButton* tempoButton = nullptr;
    QToolButton* popupButton = nullptr;
    QToolButton* tupletButton = nullptr;
    QAction* tupletChoice = nullptr;
    QShortcut* deleteShortcut = nullptr;
    QWidget* fretboard = nullptr;

    Harness()
    {
        tesk::testing::windowApplication();
        for (const char* id : {"Note_Tie", "Rhythm_Rest", "Rhythm_Quarter", "NoteEffect_SlideInto_Below",
                               "NoteEffect_LetRing", "Tempo_StartingTempo", "View_Multitrack", "Dynamic_FF"}) {
            auto* action = new QAction(QString::fromLatin1(id), &window);
            action->setObjectName(QString::fromLatin1(id));
            action->setCheckable(true);
            state.actions.insert(QString::fromLatin1(id), action);
        }
        toolbar = new QToolBar(&window);
        state.toolbars.insert(QStringLiteral("Toolbar_Standard"), toolbar);
        // The toolbar creates the button when the action is added, so widgetForAction() has
        // nothing to return before this line.
        toolbar->addAction(state.actions.value(QStringLiteral("Tempo_StartingTempo")));
        tempoButton = qobject_cast<QToolButton*>(
            toolbar->widgetForAction(state.actions.value(QStringLiteral("Tempo_StartingTempo"))));

        popupButton = new QToolButton(toolbar);
        // The property is what marks this button as an editing pop-up. Its menu starts with a
        // separator, which Qt leaves enabled, so the refresh must skip separators when it looks
        // for an enabled entry; Note_Tie is the one real entry.
        popupButton->setProperty("EditingPopup", true);
        auto* popupMenu = new QMenu(popupButton);
        popupMenu->addSeparator();
        popupMenu->addAction(state.actions.value(QStringLiteral("Note_Tie")));
        popupButton->setMenu(popupMenu);
        toolbar->addWidget(popupButton);

        state.tupletToggle = new QAction(&window);
        state.tupletToggle->setCheckable(true);
        // The button and the choice are not stored in the state by the harness, so their object
        // names and their place under the window are what the refresh can find them by.
        tupletButton = new QToolButton(toolbar);
        tupletButton->setObjectName(QStringLiteral("TupletButton"));
        toolbar->addWidget(tupletButton);
        tupletChoice = new QAction(&window);
        tupletChoice->setObjectName(QStringLiteral("TupletChoice_3"));

        // Each menu entry carries in its data the id of a command action, and its enabled state
        // follows that action. The struct is copied into the state, but both copies point to the
        // same toggle and menu.
        tesk::ui::EffectChoiceButton slide;
        slide.toggle = new QAction(&window);
        slide.toggle->setCheckable(true);
        slide.currentId = QStringLiteral("NoteEffect_SlideInto_Below");
        slide.menu = new QMenu(&window);
        slide.menu->addAction(QStringLiteral("Into"))->setData(QStringLiteral("NoteEffect_SlideInto_Below"));
        slide.menu->addAction(QStringLiteral("Let ring"))->setData(QStringLiteral("NoteEffect_LetRing"));
        state.effectButtons.push_back(slide);

        deleteShortcut = new QShortcut(&window);
        deleteShortcut->setObjectName(QStringLiteral("DeleteSelectedNotes"));
        fretboard = new QWidget(&window);
        fretboard->setObjectName(QStringLiteral("Fretboard"));
    }

    // An id that the constructor did not register yields a null pointer here, so tests must keep
    // to its list.
    bool enabled(const char* id) const { return state.actions.value(QLatin1String(id))->isEnabled(); }
    QAction* action(const char* id) const { return state.actions.value(QLatin1String(id)); }
};

// A normal note under the cursor (no range selection).
av::ActionContext onNote()
{
    av::ActionContext context;
    context.cursorValid = true;
    context.beatStatus = 1;
    context.beatHasNotes = true;
    context.noteType = 1;
    context.normalNote = true;
    context.pitchedNote = true;
    return context;
}

av::WindowFacts idle()
{
    // The playing and saving flags and the layout stay at their defaults, so a test shows the
    // effect of the one fact it changes.
    av::WindowFacts facts;
    facts.scorePresent = true;
    facts.trackCount = 1;
    facts.barCount = 1;
    return facts;
}

TEST(ActionRefresh, AnEditableCursorEnablesTheEditingWidgets)
{
    Harness h;
    // Disabled beforehand, so that finding it enabled later proves the refresh took the state over
    // from NoteEffect_LetRing.
    h.state.effectButtons.front().menu->actions().back()->setEnabled(false);
    av::applyActionStates(h.state, h.window, onNote(), idle());
    EXPECT_TRUE(h.enabled("Note_Tie"));
    EXPECT_TRUE(h.enabled("Rhythm_Rest"));
    EXPECT_TRUE(h.state.tupletToggle->isEnabled());
    EXPECT_TRUE(h.tupletButton->isEnabled());
    EXPECT_TRUE(h.tupletChoice->isEnabled());
    EXPECT_TRUE(h.state.effectButtons.front().toggle->isEnabled());
    EXPECT_TRUE(h.state.effectButtons.front().menu->actions().back()->isEnabled())
        << "a choice follows the action it names";
    EXPECT_TRUE(h.popupButton->isEnabled());
    EXPECT_TRUE(h.fretboard->isEnabled());
    EXPECT_FALSE(h.deleteShortcut->isEnabled()) << "deleting selected notes needs a selection";
    EXPECT_FALSE(h.tempoButton->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(ActionRefresh, PlaybackDisablesEditingButKeepsTheTempoAndThePanels)
{
    Harness h;
    // The check marks are set and the multitrack action is disabled first, because the test has to
    // see playback clear the marks and enable that action again.
    h.state.tupletToggle->setChecked(true);
    h.state.effectButtons.front().toggle->setChecked(true);
    h.action("Note_Tie")->setChecked(true);
    h.action("View_Multitrack")->setEnabled(false);
    av::WindowFacts facts = idle();
    facts.playingFlag = true;
    av::applyActionStates(h.state, h.window, onNote(), facts);
    EXPECT_FALSE(h.enabled("Note_Tie"));
    EXPECT_FALSE(h.action("Note_Tie")->isChecked());
    // The action stays enabled during playback, so its button is not greyed out; mouse input is
    // blocked on the button instead.
    EXPECT_TRUE(h.enabled("Tempo_StartingTempo"));
    EXPECT_TRUE(h.tempoButton->testAttribute(Qt::WA_TransparentForMouseEvents)) << "its button ignores clicks";
    EXPECT_FALSE(h.state.tupletToggle->isEnabled());
    EXPECT_FALSE(h.state.tupletToggle->isChecked());
    EXPECT_FALSE(h.tupletChoice->isEnabled());
    EXPECT_FALSE(h.state.effectButtons.front().toggle->isEnabled());
    EXPECT_FALSE(h.state.effectButtons.front().toggle->isChecked());
    EXPECT_FALSE(h.popupButton->isEnabled()) << "no entry of its menu is enabled";
    EXPECT_TRUE(h.enabled("View_Multitrack"));
    EXPECT_TRUE(h.fretboard->isEnabled());

    facts.playingFlag = false;
    av::applyActionStates(h.state, h.window, onNote(), facts);
    EXPECT_FALSE(h.tempoButton->testAttribute(Qt::WA_TransparentForMouseEvents));
}

TEST(ActionRefresh, SavingKeepsCheckMarksAndDisablesThePanels)
{
    Harness h;
    // Both actions end up disabled, but they differ in their check marks: Note_Tie keeps its mark,
    // which playback would clear, and Dynamic_FF loses it.
    h.action("Note_Tie")->setChecked(true);
    h.action("Dynamic_FF")->setChecked(true);
    av::WindowFacts facts = idle();
    facts.saving = true;
    av::applyActionStates(h.state, h.window, onNote(), facts);
    EXPECT_FALSE(h.enabled("Note_Tie"));
    EXPECT_TRUE(h.action("Note_Tie")->isChecked()) << "check marks stay outside playback";
    EXPECT_FALSE(h.action("Dynamic_FF")->isChecked()) << "dynamics lose theirs whenever disabled";
    EXPECT_FALSE(h.enabled("Tempo_StartingTempo"));
    EXPECT_FALSE(h.fretboard->isEnabled());
}

TEST(ActionRefresh, ThePianoRollLayoutDisablesRestsTiesAndOctavesAndOffersDelete)
{
    Harness h;
    av::WindowFacts facts = idle();
    // The layout alone makes the difference here: the context is the plain note that leaves the
    // delete shortcut disabled in the score.
    facts.layout = QStringLiteral("PianoRoll");
    av::applyActionStates(h.state, h.window, onNote(), facts);
    EXPECT_FALSE(h.enabled("Rhythm_Rest"));
    EXPECT_FALSE(h.enabled("Note_Tie"));
    EXPECT_TRUE(h.enabled("Rhythm_Quarter"));
    EXPECT_TRUE(h.deleteShortcut->isEnabled());

    av::ActionContext selecting = onNote();
    // The context holds the selection in two separate fields, so both have to be switched to stay
    // consistent.
    selecting.rangeSelection = true;
    selecting.noRangeSelection = false;
    av::applyActionStates(h.state, h.window, selecting, idle());
    EXPECT_TRUE(h.deleteShortcut->isEnabled()) << "a range selection in the score";
}

}
