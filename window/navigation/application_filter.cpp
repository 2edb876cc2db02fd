/*
 * Answers three questions for the caller from the arguments alone, keeping no state and triggering
 * nothing itself. The functions are independent of each other, and the caller acts on the results.
 */
#include "window/navigation/application_filter.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <cmath>
#include <cstdlib>

namespace tesk::appFilter {

bool takesText(const QWidget* widget)
{
    if (widget == nullptr)
        return false;
    if (qobject_cast<const QLineEdit*>(widget) != nullptr || qobject_cast<const QTextEdit*>(widget) != nullptr
        || qobject_cast<const QPlainTextEdit*>(widget) != nullptr
        || qobject_cast<const QAbstractSpinBox*>(widget) != nullptr)
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(widget);
    return combo != nullptr && combo->isEditable();
}

QAction* shortcutAction(const QList<QAction*>& actions, int key, Qt::KeyboardModifiers modifiers)
{
    // Other modifier bits, such as the keyboard group switch, are dropped so they cannot spoil a
    // match. Keypad stays, so a keypad 5 does not match a shortcut on plain 5.
    const Qt::KeyboardModifiers counted = modifiers
        & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::KeypadModifier);
    const QKeyCombination pressed(counted, static_cast<Qt::Key>(key));
    for (QAction* action : actions) {
        if (action == nullptr || !action->isEnabled())
            continue;
        const QKeySequence shortcut = action->shortcut();
        if (shortcut.count() == 1 && shortcut[0] == pressed)
            return action;
    }
    return nullptr;
}

int sidewaysScroll(int amount, int singleStep)
{
    if (std::abs(amount) < 120)
        return amount;
    // With a single step of 20, an amount of 240 gives 240 / 120 * 20 * 3 = 120.
    return static_cast<int>(std::lround(amount / 120.0 * singleStep * 3.0));
}

}
