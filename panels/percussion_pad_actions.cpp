/*
 * Makes one action per drum pad, numbered from 1, and gives it its stored shortcut if there is
 * one.
 */
#include "panels/percussion_pad_actions.h"

#include <QAction>
#include <QKeySequence>
#include <QSettings>
#include <QWidget>

#include "panels/percussion_pad_settings.h"

namespace tesk::panels {

QList<QAction*> percussionPadActions(QWidget& owner, const QSettings& settings)
{
    QList<QAction*> made;
    for (int number = 1; number <= percussionPadCount; ++number) {
        auto* action = new QAction(QStringLiteral("Drum Machine - Pad %1").arg(number), &owner);
        action->setObjectName(QStringLiteral("DrumMachine_Pad%1").arg(number));
        action->setProperty("DefaultShortcut", QString());
        const QString key = QStringLiteral("Shortcuts/") + action->objectName();
        // Portable text reads the same on every platform and in every interface language.
        if (settings.contains(key))
            action->setShortcut(QKeySequence(settings.value(key).toString(), QKeySequence::PortableText));
        action->setShortcutContext(Qt::WindowShortcut);
        // A shortcut works only once its action belongs to a widget; being a child object is not
        // enough.
        owner.addAction(action);
        made << action;
    }
    return made;
}

}
