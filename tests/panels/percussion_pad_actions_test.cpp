// The pad actions: sixteen of them on their owner, named and labelled by pad number, with no built-in key and
// the stored key of the user where there is one.
#include "panels/percussion_pad_actions.h"

#include <QAction>
#include <QKeySequence>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The stored keys are found under "Shortcuts/" plus the action's object name, so a renamed action
// would lose the user's key.
TEST(PercussionPadActions, SixteenWindowWideActionsTakeTheStoredKeys)
{
    QTemporaryDir folder;
    QSettings settings(folder.filePath(QStringLiteral("TeskRivare.ini")), QSettings::IniFormat);
    // Stored before the actions are made, because they take their keys while being built.
    settings.setValue(QStringLiteral("Shortcuts/DrumMachine_Pad3"), QStringLiteral("Ctrl+3"));
    settings.setValue(QStringLiteral("Shortcuts/DrumMachine_Pad16"), QStringLiteral("Shift+F12"));
    QWidget owner;

    const QList<QAction*> actions = tesk::panels::percussionPadActions(owner, settings);

    ASSERT_EQ(actions.size(), 16);
    // The owner has to hold the actions too: a window-wide shortcut works through the widget its
    // action was added to.
    EXPECT_EQ(owner.actions(), actions);
    for (int number = 1; number <= 16; ++number) {
        SCOPED_TRACE(number);
        const QAction* action = actions[number - 1];
        EXPECT_EQ(action->objectName(), QStringLiteral("DrumMachine_Pad%1").arg(number));
        EXPECT_EQ(action->text(), QStringLiteral("Drum Machine - Pad %1").arg(number));
        EXPECT_EQ(action->shortcutContext(), Qt::WindowShortcut);
        // An absent property would also read as an empty string, so its presence is checked first.
        ASSERT_TRUE(action->property("DefaultShortcut").isValid());
        EXPECT_EQ(action->property("DefaultShortcut").toString(), QString());
        // Pad numbers start at 1 and list indices at 0; only pads 3 and 16 have a stored key, and
        // the others must have none.
        const QKeySequence expected = number == 3    ? QKeySequence(Qt::CTRL | Qt::Key_3)
                                      : number == 16 ? QKeySequence(Qt::SHIFT | Qt::Key_F12)
                                                     : QKeySequence();
        EXPECT_EQ(action->shortcut(), expected);
    }
}

}
