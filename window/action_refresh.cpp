// The enabled and checked state of the editing actions and the window's own editing widgets.
#include "window/action_refresh.h"

#include <QAction>
#include <QMenu>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace tesk::availability {

namespace {

// Actions whose id is not an editing control keep their state. Checks are only cleared here, never
// set; setChecked emits toggled but not triggered, so slots on triggered do not run.
void applyEditingControls(const QHash<QString, QAction*>& actions, const ActionContext& context,
                          const WindowFacts& facts)
{
    for (auto it = actions.cbegin(); it != actions.cend(); ++it) {
        if (it.value() == nullptr || !editingControl(it.key()))
            continue;
        const ControlState state = editingControlState(it.key(), context, facts);
        it.value()->setEnabled(state.enabled);
        if (state.uncheck && it.value()->isCheckable())
            it.value()->setChecked(false);
    }
}

// The search is recursive, so buttons nested in other widgets of a toolbar are visited too.
template <typename Visit>
void forEachToolButton(const QHash<QString, QToolBar*>& toolbars, Visit visit)
{
    for (QToolBar* toolbar : toolbars)
        if (toolbar != nullptr)
            for (QToolButton* button : toolbar->findChildren<QToolButton*>())
                visit(*button);
}

// False for a missing menu, and also for one that is empty or holds only separators.
bool someEntryEnabled(const QMenu* menu)
{
    if (menu == nullptr)
        return false;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator() && action->isEnabled())
            return true;
    return false;
}

// An id without an action gives a null pointer from value() and so counts as disabled.
bool actionEnabled(const QHash<QString, QAction*>& actions, const QString& id)
{
    const QAction* action = actions.value(id);
    return action != nullptr && action->isEnabled();
}

}

// The order matters: the actions are set first, because the split buttons and popups further down
// copy their state from them. Running those steps earlier would show the state before this
// refresh.
void applyActionStates(ui::InterfaceState& interface, QWidget& window, const ActionContext& context,
                       const WindowFacts& facts)
{
    const QHash<QString, QAction*>& actions = interface.actions;
    applyEditingControls(actions, context, facts);

    const bool canEdit = editable(context, facts);
    const bool isPlaying = playing(facts);
    if (interface.tempoMenuAction != nullptr)
        interface.tempoMenuAction->setEnabled(canEdit);

    // The starting tempo stays enabled while playing, but its buttons must not take clicks then.
    if (QAction* tempo = actions.value(QStringLiteral("Tempo_StartingTempo"))) {
        forEachToolButton(interface.toolbars, [&](QToolButton& button) {
            if (button.defaultAction() == tempo)
                button.setAttribute(Qt::WA_TransparentForMouseEvents, isPlaying);
        });
    }

    if (interface.tupletToggle != nullptr) {
        interface.tupletToggle->setEnabled(canEdit);
        if (!canEdit)
            interface.tupletToggle->setChecked(false);
        if (auto* button = window.findChild<QToolButton*>(QStringLiteral("TupletButton")))
            button->setEnabled(canEdit);
        // The tuplet choices are found by object name among the window's descendants, so an action
        // without that prefix is not switched here.
        for (QAction* action : window.findChildren<QAction*>())
            if (action->objectName().startsWith(QLatin1String("TupletChoice_")))
                action->setEnabled(canEdit);
    }

    // A split button follows the command it stands for now, not its whole menu.
    for (ui::EffectChoiceButton& effect : interface.effectButtons) {
        // A disabled toggle keeps its check mark unless playback is running.
        if (effect.toggle != nullptr) {
            effect.toggle->setEnabled(actionEnabled(actions, effect.currentId));
            if (isPlaying)
                effect.toggle->setChecked(false);
        }
        // Each entry carries the id of its command in data(); an entry whose id has no action is
        // disabled.
        if (effect.menu != nullptr)
            for (QAction* entry : effect.menu->actions())
                if (!entry->isSeparator())
                    entry->setEnabled(actionEnabled(actions, entry->data().toString()));
    }

    // Must follow the loop over effectButtons, since a popup is judged by the entries just updated
    // there.
    forEachToolButton(interface.toolbars, [](QToolButton& button) {
        if (button.property("EditingPopup").toBool())
            button.setEnabled(someEntryEnabled(button.menu()));
    });

    if (QAction* multitrack = actions.value(QStringLiteral("View_Multitrack")))
        multitrack->setEnabled(true);

    // Comes after the general rules and only disables, so it overrides an enabled state set above
    // and cannot bring back a command they ruled out.
    if (facts.layout == QLatin1String("PianoRoll"))
        for (auto it = actions.cbegin(); it != actions.cend(); ++it)
            if (it.value() != nullptr && disabledInPianoRoll(it.key()))
                it.value()->setEnabled(false);

    // Playing along on the panels stays possible during playback.
    const bool panels = facts.scorePresent && !facts.loading && !facts.saving;
    for (const QString& name : {QStringLiteral("Fretboard"), QStringLiteral("PianoKeyboard")})
        if (auto* panel = window.findChild<QWidget*>(name))
            panel->setEnabled(panels);

    // Outside the piano roll the shortcut needs a range selection; without one it stays disabled
    // even while editing is possible.
    if (auto* shortcut = window.findChild<QShortcut*>(QStringLiteral("DeleteSelectedNotes")))
        shortcut->setEnabled(canEdit && (context.rangeSelection || facts.layout == QLatin1String("PianoRoll")));
}

}
