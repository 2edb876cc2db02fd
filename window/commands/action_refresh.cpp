// The enabled and checked state of the editing actions and the window's own editing widgets.
#include "window/commands/action_refresh.h"

#include <QAction>
#include <QMenu>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <vector>

namespace tesk::availability {

namespace {

// Visits every registered action but changes only editing controls; all other actions keep their
// state for the later steps or for other code.
void applyEditingControls(const QHash<QString, QAction*>& actions, const ActionContext& context,
                          const WindowFacts& facts)
{
    for (auto it = actions.cbegin(); it != actions.cend(); ++it) {
        if (it.value() == nullptr || !editingControl(it.key()))
            continue;
        const ControlState state = editingControlState(it.key(), context, facts);
        it.value()->setEnabled(state.enabled);
        // Check marks are only cleared here, never set. Clearing one does not emit triggered, so
        // no command is dispatched by a refresh.
        if (state.uncheck && it.value()->isCheckable())
            it.value()->setChecked(false);
    }
}

// The search goes through all descendants, so buttons placed inside a container widget on a
// toolbar are visited too.
template <typename Visit>
void forEachToolButton(const QHash<QString, QToolBar*>& toolbars, Visit visit)
{
    for (QToolBar* toolbar : toolbars)
        if (toolbar != nullptr)
            for (QToolButton* button : toolbar->findChildren<QToolButton*>())
                visit(*button);
}

// The window's own objects the refresh touches besides its actions, found in one walk over its children rather
// than one walk each: the refresh runs several times per edit, and the window holds thousands of objects.
struct RefreshTargets {
    // The pointers are borrowed from the window and collected anew for each run, so they must not
    // be kept beyond it. The tuplet choices gather every match, the other members the first one.
    QToolButton* tupletButton = nullptr;
    std::vector<QAction*> tupletChoices;
    QWidget* fretboard = nullptr;
    QWidget* pianoKeyboard = nullptr;
    QShortcut* deleteSelectedNotes = nullptr;
};

RefreshTargets refreshTargets(const QWidget& window)
{
    RefreshTargets targets;
    for (QObject* object : window.findChildren<QObject*>()) {
        const QString name = object->objectName();
        // Unnamed objects cannot be a target, so they are dropped before the casts.
        if (name.isEmpty())
            continue;
        if (auto* action = qobject_cast<QAction*>(object)) {
            if (name.startsWith(QLatin1String("TupletChoice_")))
                targets.tupletChoices.push_back(action);
        } else if (auto* shortcut = qobject_cast<QShortcut*>(object)) {
            if (targets.deleteSelectedNotes == nullptr && name == QLatin1String("DeleteSelectedNotes"))
                targets.deleteSelectedNotes = shortcut;
        } else if (auto* widget = qobject_cast<QWidget*>(object)) {
            // The name alone is not enough for the tuplet button: a widget so named that is no
            // QToolButton is passed over and the search goes on.
            if (targets.tupletButton == nullptr && name == QLatin1String("TupletButton")
                && qobject_cast<QToolButton*>(widget) != nullptr)
                targets.tupletButton = qobject_cast<QToolButton*>(widget);
            else if (targets.fretboard == nullptr && name == QLatin1String("Fretboard"))
                targets.fretboard = widget;
            else if (targets.pianoKeyboard == nullptr && name == QLatin1String("PianoKeyboard"))
                targets.pianoKeyboard = widget;
        }
    }
    return targets;
}

// Separators do not count, so a missing menu, an empty one or one with separators alone gives
// false and its button is disabled.
bool someEntryEnabled(const QMenu* menu)
{
    if (menu == nullptr)
        return false;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator() && action->isEnabled())
            return true;
    return false;
}

bool actionEnabled(const QHash<QString, QAction*>& actions, const QString& id)
{
    // An id that was never registered yields a null pointer and counts as disabled.
    const QAction* action = actions.value(id);
    return action != nullptr && action->isEnabled();
}

}

void applyActionStates(ui::InterfaceState& interface, QWidget& window, const ActionContext& context,
                       const WindowFacts& facts)
{
    const QHash<QString, QAction*>& actions = interface.actions;
    // Comes first because the effect buttons and pop-ups further down read the enabled state that
    // this step writes.
    applyEditingControls(actions, context, facts);
    const RefreshTargets targets = refreshTargets(window);

    const bool canEdit = editable(context, facts);
    const bool isPlaying = playing(facts);
    if (interface.tempoMenuAction != nullptr)
        interface.tempoMenuAction->setEnabled(canEdit);

    // The toggle stands for the whole tuplet group: without it the button and the choices are left
    // untouched, even if the window holds them.
    if (interface.tupletToggle != nullptr) {
        interface.tupletToggle->setEnabled(canEdit);
        if (!canEdit)
            interface.tupletToggle->setChecked(false);
        if (targets.tupletButton != nullptr)
            targets.tupletButton->setEnabled(canEdit);
        for (QAction* action : targets.tupletChoices)
            action->setEnabled(canEdit);
    }

    // A split button follows the command it stands for now, not its whole menu.
    for (ui::EffectChoiceButton& effect : interface.effectButtons) {
        // The button's toggle copies the enabled state of the command named by currentId. Its
        // check mark is cleared only by playback, not by the command being disabled.
        if (effect.toggle != nullptr) {
            effect.toggle->setEnabled(actionEnabled(actions, effect.currentId));
            if (isPlaying)
                effect.toggle->setChecked(false);
        }
        // Each menu entry carries its command id as data and copies that command's state, so one
        // split button can hold enabled and disabled entries at once.
        if (effect.menu != nullptr)
            for (QAction* entry : effect.menu->actions())
                if (!entry->isSeparator())
                    entry->setEnabled(actionEnabled(actions, entry->data().toString()));
    }

    // The starting tempo stays enabled while playing, but its buttons must not take clicks then.
    const QAction* tempo = actions.value(QStringLiteral("Tempo_StartingTempo"));
    // The null test on tempo matters: buttons without a default action also return null and would
    // otherwise match. The attribute is written on every run, so clicks work again at the first
    // refresh after playback stops.
    forEachToolButton(interface.toolbars, [&](QToolButton& button) {
        if (tempo != nullptr && button.defaultAction() == tempo)
            button.setAttribute(Qt::WA_TransparentForMouseEvents, isPlaying);
        // Reads the entries after the steps above have updated them. Buttons without the property
        // give false and are left alone.
        if (button.property("EditingPopup").toBool())
            button.setEnabled(someEntryEnabled(button.menu()));
    });

    if (QAction* multitrack = actions.value(QStringLiteral("View_Multitrack")))
        multitrack->setEnabled(true);

    // The answer comes from the object name, which command sets to the id. An action whose name is
    // not a track move gets no answer and is enabled.
    for (const char* id : {"Track_First", "Track_Previous", "Track_Next", "Track_Last", "Track_GoToP", "Track_GoToN"})
        if (QAction* move = actions.value(QLatin1String(id)))
            move->setEnabled(trackMoveAvailable(move->objectName(), facts).value_or(true));

    // Runs after the other action updates so that its result wins over the rules of the single
    // commands. It only disables, and never turns an action on.
    if (facts.layout == QLatin1String("PianoRoll"))
        for (auto it = actions.cbegin(); it != actions.cend(); ++it)
            if (it.value() != nullptr && disabledInPianoRoll(it.key()))
                it.value()->setEnabled(false);

    // Playing along on the panels stays possible during playback.
    const bool panels = facts.scorePresent && !facts.loading && !facts.saving;
    for (QWidget* panel : {targets.fretboard, targets.pianoKeyboard})
        if (panel != nullptr)
            panel->setEnabled(panels);

    // Both parts are needed: the window must be editable, and there must be a range selection or
    // the piano-roll layout. Otherwise the shortcut is disabled and its key does not activate it.
    if (targets.deleteSelectedNotes != nullptr)
        targets.deleteSelectedNotes->setEnabled(canEdit
                                                && (context.rangeSelection || facts.layout == QLatin1String("PianoRoll")));
}

}
